/*
 * Puts itself in place as Qt's message handler when constructed and restores the former one when
 * destroyed. Qt takes a plain function, so the static handler reaches the object through current_;
 * captures must therefore not overlap in time.
 */
#pragma once
// Collects the app's own log lines (category "kestrova"); everything else goes on to Qt
// Test's handler. Shared by the intake's tests.
#include <QMessageLogContext>
#include <QStringList>
#include <QtGlobal>
#include <cstring>

class AppLogCapture {
public:
    AppLogCapture()
    {
        current_ = this;
        previous_ = qInstallMessageHandler(&AppLogCapture::handle);
    }
    ~AppLogCapture()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    int count(const QString& line) const { return int(lines.count(line)); }
    QStringList startingWith(const QString& prefix) const
    {
        QStringList out;
        for (const QString& l : lines)
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
    {
        // The category can be null, so it is tested before strcmp. A line that matches is kept and
        // not passed on.
        if (current_ && ctx.category && std::strcmp(ctx.category, "kestrova") == 0) {
            current_->lines << msg;
            return;
        }
        if (current_ && current_->previous_)
            current_->previous_(type, ctx, msg);
    }
    static inline AppLogCapture* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};
