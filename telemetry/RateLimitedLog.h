#pragma once
// A log line that any sender on the network can trigger, written at most once per interval:
// a hostile sender would otherwise fill the log at line rate. The first line written after
// a quiet spell is preceded by how many were left out.
#include "platform/core/Log.h"

#include <QString>
#include <QtGlobal>

class RateLimitedLog {
public:
    static constexpr qint64 kDefaultIntervalMs = 1000;

    explicit RateLimitedLog(qint64 intervalMs = kDefaultIntervalMs) : intervalMs_(intervalMs) {}

    // True when the line was written. A clock that went backwards writes at once.
    bool log(const QString& line, qint64 nowMs)
    {
        if (loggedBefore_ && nowMs >= lastMs_ && nowMs - lastMs_ < intervalMs_) {
            ++leftOut_;
            return false;
        }
        if (leftOut_ > 0)
            plat::log(QStringLiteral("[LOG] %1 more like the next line left out").arg(leftOut_));
        plat::log(line);
        loggedBefore_ = true;
        lastMs_ = nowMs;
        leftOut_ = 0;
        return true;
    }
    int leftOut() const { return leftOut_; }

private:
    qint64 intervalMs_;
    qint64 lastMs_ = 0;
    bool loggedBefore_ = false;
    int leftOut_ = 0;
};
