#pragma once
// Helpers every screen shares: time texts for laps, sectors and session clocks, the short
// session names, and the clipboard copy of export texts.
#include <QString>
#include <optional>

namespace plat {
class Clipboard;
class Alerts;
} // namespace plat

// A lap or sector time in seconds (-1, nullopt, or 1e6 and more either way: none) as "M:SS.fff", or the seconds alone
// under one minute. dpsFmt is the seconds' format, "%.Nf" with optional width (default "%.3f").
QString GLOBALFUNC_msToTimeStr(std::optional<double> ms, const char* dpsFmt = nullptr);

// A session clock in seconds (-1, nullopt, or 1e6 and more either way: none) as "H:MM:SS", "M:SS" or whole seconds.
QString GLOBALFUNC_msToEventTimeStr(std::optional<double> ms);

// "PRAC", "TEST", "QUAL", "TIME" or "" for a session kind.
QString sessionAbbreviation(double sessionState);

// Copies a text to the clipboard; if that fails, once more with every byte above 127 made
// ".", and alerts the user if that fails too. In the simulator it only logs the text.
void GLOBALFUNC_copyToClipboard(const QString& inString, plat::Clipboard& clipboard, plat::Alerts& alerts,
                                bool simulator = false);
