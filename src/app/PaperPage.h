#pragma once

#include <QString>

class QPainter;
class QWidget;

// The look every page shares: the paper background and the header band with its title.
void paintPaperPage(QPainter& painter, const QWidget* page, const QString& title);

// Starts decoding the page's pictures ahead of its first paint.
void decodePaperPageAhead();
