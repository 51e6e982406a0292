#pragma once
// Vector art of the graph page, registered under its file name.
namespace plat {
class Assets;
}

// "graphLine.png": the separator rule between the chart's bands.
void registerGraphPagePainters(plat::Assets& assets);
