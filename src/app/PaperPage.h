#pragma once

#include <QSize>
#include <QString>

class QPainter;
class QWidget;

// The look every page shares: the paper background and the header band with its title.
void paintPaperPage(QPainter& painter, const QWidget* page, const QString& title);

// Starts decoding the page's pictures ahead of its first paint.
void decodePaperPageAhead();

// Starts drawing the paper at the size of the first frame's pages, on a worker, so that their
// first paint copies it rather than scaling the picture. The same pixels either way.
void preparePaperPage(QSize pageSize);
