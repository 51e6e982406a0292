/*
 * Asks the desktop over D-Bus to keep the screen saver off and gives the request back later.
 * setInhibited() records the wish and sends a call only if none is held or awaited; the
 * asynchronous answer is then checked against the wish as it stands at that moment. The cookie
 * from the answer is what a later release must send back.
 */
#include "platform/ScreenSaverInhibitor.h"

#include "platform/core/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace plat {

namespace {
// The screen saver answers at once or not at all; the default 25 s would only keep the
// call open.
constexpr int kCallTimeoutMs = 5000;
} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QString appName, QString reason, Target target)
    : bus_(std::move(bus)), appName_(std::move(appName)), reason_(std::move(reason)), target_(std::move(target))
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    // An answer still due may carry a cookie that needs releasing, so this blocks for it.
    // Disconnecting first keeps the finished handler from running on an object being destroyed.
    if (pending_ && watcher_) {
        watcher_->disconnect(this);
        watcher_->waitForFinished();
        const QDBusPendingReply<quint32> reply = *watcher_;
        if (reply.isValid())
            cookie_ = reply.value();
    }
    if (cookie_)
        sendUnInhibit(*cookie_);
}

// Quick changes share one call: on, off, on before the answer sends a single Inhibit, and its
// cookie is kept because the last wish was on.
void ScreenSaverInhibitor::setInhibited(bool inhibited)
{
    wanted_ = inhibited;
    if (inhibited) {
        if (!cookie_ && !pending_)
            sendInhibit();
    } else if (cookie_) {
        sendUnInhibit(*cookie_);
        cookie_.reset();
    }
    // An Inhibit still awaited is undone when its answer comes.
}

void ScreenSaverInhibitor::sendInhibit()
{
    if (!bus_.isConnected()) {
        // The flag only limits logging; a later setInhibited(true) tries again.
        if (!failedOnce_)
            log(QStringLiteral("screen saver: no session bus, the display may sleep"));
        failedOnce_ = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(target_.service, target_.path, target_.interface,
                                                       QStringLiteral("Inhibit"));
    call << appName_ << reason_;
    // Blocks a second Inhibit until the answer comes, since cookie_ has room for one cookie only.
    pending_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    watcher_ = watcher;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        // Deleted later, not now, because the watcher is still emitting this signal and its reply
        // is read below.
        w->deleteLater();
        pending_ = false;
        const QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            // Logged once: a desktop without the service answers every call the same.
            if (!failedOnce_)
                log(QStringLiteral("screen saver: Inhibit failed, the display may sleep: ") + reply.error().message());
            failedOnce_ = true;
        } else if (wanted_) {
            cookie_ = reply.value();
            log(QStringLiteral("screen saver inhibited"));
        } else {
            sendUnInhibit(reply.value()); // released before the answer came
        }
        emit settled();
    });
}

void ScreenSaverInhibitor::sendUnInhibit(quint32 cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(target_.service, target_.path, target_.interface,
                                                       QStringLiteral("UnInhibit"));
    call << cookie;
    // Sent without waiting for a reply, so releasing does not hold up the caller.
    bus_.send(call);
    log(QStringLiteral("screen saver allowed again"));
}

} // namespace plat
