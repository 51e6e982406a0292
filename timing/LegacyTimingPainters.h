#pragma once
// The older timing page's pictures: "timingHeader.png" (960 x 96: a dark band with the
// column headings along its foot), "timingFooter.png" (960 x 96: the band of the best rows
// with their labels) and "timingLine.png" (960 x 5: the rule under each lap row).
namespace plat {
class Assets;
}

void registerLegacyTimingPainters(plat::Assets& assets);
