#pragma once
// Small interfaces over the native services. Qt implementations live in platform/,
// fakes for tests in Fakes.h. Nothing here needs Qt Gui.
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>

namespace plat {

// The settings store as the intake and the controls see it; ConfigManager implements it.
class Settings {
public:
    virtual ~Settings() = default;
    // Absent gives false; whatever is stored is returned (callers treat only true as on).
    virtual bool getToggle(const QString& key) const = 0;
    virtual void setToggle(const QString& key, bool value) = 0;
    // Only absence gives the default: a stored false, 0 or "" comes back as stored.
    virtual QJsonValue getValue(const QString& key, const QJsonValue& def) const = 0;
    virtual void setValue(const QString& key, const QJsonValue& value) = 0;
};

// Native alert: never blocks the event loop; done gets the index of the pressed button.
class Alerts {
public:
    virtual ~Alerts() = default;
    virtual void show(const QString& title, const QString& text, const QStringList& buttons,
                      std::function<void(int)> done = {}) = 0;
};

// Opens a web page. Implementations open only http and https addresses.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QString& url) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // True when the text is on the clipboard afterwards.
    virtual bool setText(const QString& text) = 0;
};

// The device's sleep timer: blocked while telemetry flows.
class DeviceIdle {
public:
    virtual ~DeviceIdle() = default;
    virtual void setIdleTimerEnabled(bool enabled) = 0;
};

// Opening an address only when it is a web page.
bool isWebUrl(const QString& url);

} // namespace plat
