#pragma once
// Keeps a Linux desktop's screen saver off through the freedesktop ScreenSaver interface on
// the session bus: Inhibit while wanted, UnInhibit with the cookie it gave when not. Calls
// are asynchronous, so a slow or missing screen saver never holds the UI thread.
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace plat {

class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    struct Target {
        QString service = QStringLiteral("org.freedesktop.ScreenSaver");
        QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
        QString interface = QStringLiteral("org.freedesktop.ScreenSaver");
    };

    ScreenSaverInhibitor(QDBusConnection bus, QString appName, QString reason, Target target);
    ScreenSaverInhibitor(QDBusConnection bus, QString appName, QString reason)
        : ScreenSaverInhibitor(std::move(bus), std::move(appName), std::move(reason), Target{})
    {
    }
    // Releases a held inhibition, also one whose answer is still on its way (waiting for it
    // at most the call's timeout).
    ~ScreenSaverInhibitor() override;

    void setInhibited(bool inhibited);
    bool wanted() const { return wanted_; }
    // The cookie of the inhibition held now; none while none is (or its answer is awaited).
    std::optional<quint32> cookie() const { return cookie_; }
    bool isWaiting() const { return pending_; }

signals:
    // Every answer of the bus handled (for tests that wait on it).
    void settled();

private:
    void sendInhibit();
    void sendUnInhibit(quint32 cookie);

    QDBusConnection bus_;
    QString appName_, reason_;
    Target target_;
    bool wanted_ = false;
    bool pending_ = false;
    bool failedOnce_ = false;
    std::optional<quint32> cookie_;
    QPointer<QDBusPendingCallWatcher> watcher_;
};

} // namespace plat
