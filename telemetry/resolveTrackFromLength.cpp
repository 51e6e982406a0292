/*
 * Turns a lap length in metres into a track and layout name by looking it up in a table fixed at
 * compile time. The length is scaled to millimetres, rounded and compared with the rows one after
 * the other until one is equal. Both names start out empty, so a length without a row clears what
 * the record held before. The result goes into the record and the log on every call; beyond that
 * the code keeps no state, so calls don't depend on each other.
 */
#include "telemetry/resolveTrackFromLength.h"

#include "platform/core/Log.h"
#include "telemetry/TelemetryRecord.h"

#include <array>
#include <cmath>

namespace {
// The rows are not in order of length, so the lookup has to scan them. The array size is written
// out: a row added without raising it fails to compile, and a size larger than the list leaves
// zeroed rows with null names at the end, which readers of trackLengthTable() would meet. Change
// both together, and keep each length unique, since the scan stops at the first match.
constexpr std::array<TrackLengthRow, 101> kTracks{{
    {5782521, "Autodromo Nazionale Monza", "Grand Prix"},
    {2422831, "Autodromo Nazionale Monza", "Short"},
    {3325762, "Azure Circuit", "Grand Prix"},
    {19251557, "Azure Coast", "Eastbound"},
    {7401074, "Azure Coast", "Stage 1"},
    {6889018, "Azure Coast", "Stage 2"},
    {4966209, "Azure Coast", "Stage 3"},
    {19277670, "Azure Coast", "Westbound"},
    {7251900, "Bannochbrae", "Road Circuit"},
    {6238047, "Bathurst", ""},
    {1924475, "Brands Hatch", "Indy"},
    {3890407, "Brands Hatch", "Grand Prix"},
    {5377732, "Brno", ""},
    {2346271, "Cadwell", "Club Circuit"},
    {1335426, "Cadwell", "Woodland"},
    {3453817, "Cadwell", "Grand Prix"},
    {20648025, "California Highway", "Full"},
    {20645707, "California Highway", "Reverse"},
    {6624293, "California Highway", "Stage 1"},
    {8152796, "California Highway", "Stage 2"},
    {5856659, "California Highway", "Stage 3"},
    {871259, "Chesterfield", "Grand Prix"},
    {1165730, "Dubai Autodrome", "Kartdrome"},
    {921801, "Glencairn", "Grand Prix"},
    {920787, "Glencairn", "GP Reverse"},
    {510172, "Glencairn", "East"},
    {503144, "Glencairn", "East Reverse"},
    {451737, "Glencairn", "West"},
    {446486, "Glencairn", "West Reverse"},
    {1073663, "Greenwood", "Karting Circuit"},
    {996808, "Summerton", "International"},
    {829412, "Summerton", "National"},
    {778099, "Summerton", "Sprint"},
    {1691681, "Circuit de Barcelona-Catalunya", "Club"},
    {4630515, "Circuit de Barcelona-Catalunya", "Grand Prix"},
    {2948298, "Circuit de Barcelona-Catalunya", "National"},
    {6997816, "Circuit de Spa-Francorchamps", ""},
    {13595008, "Le Mans", "Circuit des 24 Heures du Mans"},
    {3982949, "Donington Park", "Grand Prix"},
    {3175802, "Donington Park", "National"},
    {2525363, "Dubai Autodrome", "Club"},
    {5372706, "Dubai Autodrome", "Grand Prix"},
    {4290958, "Dubai Autodrome", "International"},
    {3570053, "Dubai Autodrome", "National"},
    {6763425, "Hockenheim", "Classic"},
    {4563470, "Hockenheim", "Grand Prix"},
    {2593466, "Hockenheim", "Short"},
    {3685798, "Hockenheim", "National"},
    {4847880, "Imola", "Grand Prix"},
    {4149839, "Le Mans", "Le Circuit Bugatti"},
    {3593582, "Mazda Raceway", "Laguna Seca"},
    {3000, "Mojave", "Test Track"},
    {2944301, "Mojave", "Boa Ascent"},
    {5593187, "Mojave", "Cougar Ridge"},
    {1830551, "Mojave", "Coyote Noose"},
    {3441215, "Mojave", "Gila Crest"},
    {2692328, "Mojave", "Sidewinder"},
    {20735400, "Nordschleife", "Full"},
    {6907743, "Nordschleife", "Stage 1"},
    {5968635, "Nordschleife", "Stage 2"},
    {7874239, "Nordschleife", "Stage 3"},
    {5122845, "Nurburgring", "Grand Prix"},
    {1488941, "Nurburgring", "MuellenBach"},
    {3603180, "Nurburgring", "Sprint"},
    {3083551, "Nurburgring", "Sprint Short"},
    {25204557, "Nurburgring", "Combined"},
    {1061989, "Oschersleben", "C Circuit"},
    {3656855, "Oschersleben", "Grand Prix"},
    {2417650, "Oschersleben", "National"},
    {2649910, "Oulton Park", "Fosters"},
    {4302739, "Oulton Park", "International"},
    {3547586, "Oulton Park", "Island"},
    {6482489, "Road America", ""},
    {6499198, "Rouen Les Essarts", ""},
    {5390129, "Rouen Les Essarts", "Short"},
    {1171309, "Ruapuna Park", "A_Circuit"},
    {1576751, "Ruapuna Park", "B_Circuit"},
    {2261984, "Ruapuna Park", "Club"},
    {3251681, "Ruapuna Park", "Grand Prix"},
    {2165773, "Ruapuna Park", "Outer_Loop"},
    {5383884, "Sakitto", "Grand Prix"},
    {2845161, "Sakitto", "International"},
    {3100480, "Sakitto", "National"},
    {3539384, "Sakitto", "Sprint"},
    {4697727, "Silverstone", "Classic"},
    {5809965, "Silverstone", "Grand Prix"},
    {2978349, "Silverstone", "International"},
    {2620891, "Silverstone", "National"},
    {1712277, "Silverstone", "Stowe"},
    {1544868, "Snetterton", "100 Circuit"},
    {3170307, "Snetterton", "200 Circuit"},
    {4747875, "Snetterton", "300 Circuit"},
    {4025978, "Sonoma Raceway", "Grand Prix"},
    {3792239, "Sonoma Raceway", "National"},
    {3174824, "Sonoma Raceway", "Short"},
    {5112122, "Watkins Glen International", "Grand Prix"},
    {3676561, "Watkins Glen International", "Short Circuit"},
    {1627787, "Willow Springs", "Horse Thief Mile"},
    {4038008, "Willow Springs", "International Raceway"},
    {4293098, "Zhuhai", "International Circuit"},
    {4146733, "Zolder", "Grand Prix"},
}};
} // namespace

// The span points into the constant array, so it and the names in it stay valid for the whole run.
std::span<const TrackLengthRow> trackLengthTable() { return kTracks; }

void resolveTrackFromLength(TelemetryRecord& telemetry)
{
    // These stand when no row matches. An empty trackVar alone does not mean that: 6238.047 gives
    // "Bathurst" with an empty layout, so test trackName instead.
    const char* name = "";
    const char* var = "";
    // False for NaN as well as for zero and negative lengths. Infinity gets through but equals no
    // row.
    if (telemetry.trackLen > 0) {
        // Rounded in double: a length of ~1e38 must not reach an integer conversion.
        const double mm = std::round(telemetry.trackLen * 1000.0);
        // Example: 3325.762 becomes 3325762 and stops at "Azure Circuit", "Grand Prix"; 3325.8
        // becomes 3325800 and runs through to the end with no match.
        for (const TrackLengthRow& row : kTracks) {
            // Doubles hold whole numbers of this size exactly, so == is reliable here. A loose
            // match would mix up tracks: Donington Park National (3175802) and Sonoma Raceway
            // Short (3174824) are only 978 mm apart.
            if (double(row.lengthMm) == mm) {
                name = row.trackName;
                var = row.trackVar;
                break;
            }
        }
    }
    telemetry.trackName = QByteArray(name);
    telemetry.trackVar = QByteArray(var);
    // Fourteen significant digits show the length more finely than a millimetre, so the log
    // reveals a near miss.
    plat::log(QStringLiteral("---> Resolved TrackLen: %1 to TrackName = %2, TrackVar = %3")
                  .arg(QString::number(telemetry.trackLen, 'g', 14), QString::fromUtf8(name),
                       QString::fromUtf8(var)));
}
