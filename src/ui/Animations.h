#pragma once

// Lengths of on-screen animations; tests set the scale to 0 so every animation ends at once.
struct Animations {
    double scale = 1.0;
    int milliseconds(double seconds) const { return int(seconds * scale * 1000.0 + 0.5); }
};
