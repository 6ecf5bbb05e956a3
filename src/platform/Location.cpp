/*
 * Measures great-circle distances and checks coordinates. distanceBetween() checks both points
 * before it calls distance(), which computes with whatever it is given.
 */
#include "platform/Location.h"

#include <cmath>

double Location::distance(double latitude1, double longitude1, double latitude2, double longitude2)
{
    // Haversine on the mean Earth radius; well within a metre at check-in distances.
    constexpr double earthRadius = 6371007.2;
    constexpr double radians = M_PI / 180.0;
    const double dLat = (latitude2 - latitude1) * radians;
    const double dLon = (longitude2 - longitude1) * radians;
    // Runs from 0 for equal points to 1 for opposite ones. One degree of longitude along the
    // equator gives about 0.0000762, which comes out as roughly 111195 m.
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(latitude1 * radians) * std::cos(latitude2 * radians) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * earthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

bool Location::isCoordinate(double latitude, double longitude)
{
    // The limits themselves are valid, so the poles and both 180 and -180 pass.
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 &&
           latitude <= 90 && longitude >= -180 && longitude <= 180;
}

double Location::distanceBetween(double latitude1, double longitude1, double latitude2,
                                 double longitude2) const
{
    if (!isCoordinate(latitude1, longitude1) || !isCoordinate(latitude2, longitude2))
        return std::nan("");
    return distance(latitude1, longitude1, latitude2, longitude2);
}
