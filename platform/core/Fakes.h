#pragma once
// Test doubles of the native services: they record what they were asked.
#include "Services.h"

#include <QJsonObject>
#include <vector>

namespace plat {

class FakeAlerts final : public Alerts {
public:
    struct Shown {
        QString title, text;
        QStringList buttons;
        std::function<void(int)> done;
    };
    void show(const QString& title, const QString& text, const QStringList& buttons,
              std::function<void(int)> done) override
    {
        shown.push_back({title, text, buttons, std::move(done)});
    }
    // Presses button `index` of the latest alert still open.
    void answer(int index)
    {
        if (shown.empty())
            return;
        auto done = std::move(shown.back().done);
        answered.push_back(shown.back());
        shown.pop_back();
        if (done)
            done(index);
    }
    std::vector<Shown> shown;
    std::vector<Shown> answered;
};

class FakeUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QString& url) override
    {
        if (!isWebUrl(url))
            return false;
        opened << url;
        return true;
    }
    QStringList opened;
};

class FakeClipboard final : public Clipboard {
public:
    bool setText(const QString& t) override
    {
        attempts << t;
        if (failWhen && failWhen(t))
            return false;
        text = t;
        return true;
    }
    std::function<bool(const QString&)> failWhen;
    QStringList attempts;
    QString text;
};

class FakeDeviceIdle final : public DeviceIdle {
public:
    void setIdleTimerEnabled(bool e) override { calls.push_back(e); enabled = e; }
    std::vector<bool> calls;
    bool enabled = true;
};

// In-memory settings for tests of modules that only need the Settings interface.
class MemorySettings final : public Settings {
public:
    bool getToggle(const QString& key) const override { return values.value(key).toBool(false); }
    void setToggle(const QString& key, bool v) override { values.insert(key, v); }
    QJsonValue getValue(const QString& key, const QJsonValue& def) const override
    {
        return values.contains(key) ? values.value(key) : def;
    }
    void setValue(const QString& key, const QJsonValue& v) override { values.insert(key, v); }
    QJsonObject values;
};

} // namespace plat
