#!/usr/bin/env bash
# Writes the NMEA logs that stand in for a GPS receiver on a desktop (`--nmea-log`): a minute of
# fixes at one place, one a second. The logs are committed; run this again after changing a place.
#   bandstand.nmea   10 m north of the demo event's check-in challenge (51.5074, -0.1278)
#   far-away.nmea    about 2 km from it, on the other side of the river
set -euo pipefail
cd "$(dirname "$0")"

checksum() { # sentence body between $ and *
    local body=$1 sum=0 i c
    for ((i = 0; i < ${#body}; i++)); do
        printf -v c '%d' "'${body:i:1}"
        sum=$((sum ^ c))
    done
    printf '%02X' "$sum"
}

# degrees -> NMEA ddmm.mmmmmm (or dddmm.mmmmmm) and hemisphere
nmea_angle() { # value width positive negative
    awk -v v="$1" -v w="$2" -v p="$3" -v n="$4" 'BEGIN {
        h = p; if (v < 0) { h = n; v = -v }
        d = int(v); m = (v - d) * 60
        printf (w == 2 ? "%02d%09.6f,%s" : "%03d%09.6f,%s"), d, m, h }'
}

log() { # file latitude longitude
    local lat lon t body
    lat=$(nmea_angle "$2" 2 N S)
    lon=$(nmea_angle "$3" 3 E W)
    for ((t = 0; t < 60; t++)); do
        printf -v stamp '1015%02d.00' "$t"
        body="GPRMC,$stamp,A,$lat,$lon,0.0,0.0,180626,,,A"
        printf '$%s*%s\r\n' "$body" "$(checksum "$body")"
        body="GPGGA,$stamp,$lat,$lon,1,08,0.9,21.0,M,45.7,M,,"
        printf '$%s*%s\r\n' "$body" "$(checksum "$body")"
    done >"$1"
    echo "wrote $1"
}

log bandstand.nmea 51.5074899 -0.1278
log far-away.nmea 51.4895 -0.1278
