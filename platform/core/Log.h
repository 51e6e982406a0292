#pragma once
// Plain log lines, with the module tags the code gives them ("[DP]", "-=-NET-=-", "MAIN:").
// They go through Qt's message handler, so tests can capture them.
#include <QString>

namespace plat {
void log(const QString& line);
// Shortened, printable form of untrusted bytes for a log line.
QString printable(const QByteArray& bytes, int maxBytes = 200);
} // namespace plat
