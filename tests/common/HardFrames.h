#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Camera-sized grey frames (1280 x 720) of one Quest Code at error level Q, as the organiser's
// sheet prints them, each made hard to read in one way: blur, low contrast, tiny modules,
// rotation, perspective, noise, uneven light. The same set every run.
namespace HardFrames {

struct Frame {
    QString name;
    QImage image; // Format_Grayscale8
};

// The text every frame's code holds.
QString text();

QList<Frame> all();

} // namespace HardFrames
