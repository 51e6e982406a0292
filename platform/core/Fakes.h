/*
 * Implements the service interfaces in memory, so a test can drive code without dialogs, windows
 * or files. Calls land in public lists and fields that the test reads afterwards, and public flags
 * such as result, available and works, set beforehand, choose what the calls return. Callbacks run
 * synchronously, and only when the test triggers them through answer(), type() or submit().
 */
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
    // Only stores the alert; done waits until answer() is called, so the test decides when the
    // user reacts.
    void show(const QString& title, const QString& text, const QStringList& buttons,
              std::function<void(int)> done) override
    {
        shown.push_back({title, text, buttons, std::move(done)});
    }
    // Presses button `index` of the latest alert still open.
    void answer(int index)
    {
        // With two alerts open, the first answer goes to the second alert and the next answer to
        // the first. The index is passed on unchecked, so -1 can play an alert closed without a
        // button.
        if (shown.empty())
            return;
        // The alert leaves the open list before its callback runs, so a callback that shows
        // another alert adds it to a consistent list.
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
        // Applies the real address rule, so a refused address returns false and does not appear in
        // opened.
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
        // Recorded before the failure test: a failed copy shows up in attempts while text keeps
        // the last successful one.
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
    // Repeated values are recorded too, so redundant calls can be counted.
    void setIdleTimerEnabled(bool e) override { calls.push_back(e); enabled = e; }
    std::vector<bool> calls;
    bool enabled = true;
};

class FakeFileOpener final : public FileOpener {
public:
    bool openFile(const QString& path) override
    {
        // The path is recorded whatever the result, and no check is made that the file exists.
        opened << path;
        return result;
    }
    QStringList opened;
    bool result = true;
};

class FakeAppWindow final : public AppWindow {
public:
    void setFullScreen(bool f) override
    {
        // Window mode, cursor and quit share one list, which lets a test check their order
        // relative to each other.
        calls << (f ? QStringLiteral("fullScreen") : QStringLiteral("normal"));
        fullScreen = f;
    }
    bool isFullScreen() const override { return fullScreen; }
    void setCursorVisible(bool v) override
    {
        calls << (v ? QStringLiteral("showCursor") : QStringLiteral("hideCursor"));
        cursorVisible = v;
    }
    // Only recorded; the test process goes on running.
    void quit() override { calls << QStringLiteral("quit"); }
    QStringList calls;
    bool fullScreen = false;
    bool cursorVisible = true;
};

class FakeMailer final : public Mailer {
public:
    bool compose(const MailRequest& m) override
    {
        // The request is kept even when available is false, so a test can inspect what was tried.
        sent.push_back(m);
        return available;
    }
    std::vector<MailRequest> sent;
    bool available = true;
};

class FakeStoreRating final : public StoreRating {
public:
    bool showRating(const RatingRequest& r) override
    {
        requests.push_back(r);
        return available;
    }
    std::vector<RatingRequest> requests;
    bool available = true;
};

class FakeScreenCapture final : public ScreenCapture {
public:
    bool saveTo(const QString& path) override
    {
        files << path;
        return works;
    }
    QString saveToPictures(const QString& baseName) override
    {
        pictures << baseName;
        // Nothing is written to disk. The result is a bare name, "shot" giving "shot.png", with no
        // folder in front.
        return works ? baseName + QStringLiteral(".png") : QString();
    }
    QStringList files, pictures;
    bool works = true;
};

class FakeTextField final : public TextField {
public:
    explicit FakeTextField(QRectF r) : rect(r) {}
    // Like the widget field, setting text from code does not call onInput; type() does.
    void setText(const QString& t) override { text_ = t; }
    QString text() const override { return text_; }
    void setPlaceholder(const QString& t) override { placeholder = t; }
    void setVisible(bool v) override { visible = v; }
    bool isVisible() const override { return visible; }
    // Flips the flag only; no "began" or "ended" is sent.
    void setKeyboardFocus(bool f) override { focused = f; }
    bool hasKeyboardFocus() const override { return focused; }
    // What the user would do.
    void type(const QString& t)
    {
        // The text changes before the callback, so a handler that calls text() sees the new value.
        text_ = t;
        if (onInput)
            onInput(QStringLiteral("editing"));
    }
    void submit()
    {
        if (onInput)
            onInput(QStringLiteral("submitted"));
    }
    QRectF rect;
    QString text_, placeholder;
    bool visible = true, focused = false;
};

class FakeTextFields final : public TextFields {
public:
    // Font and alignment are ignored; only the rect is kept for checking.
    std::unique_ptr<TextField> create(const QRectF& rect, const QString&, double, Qt::Alignment) override
    {
        auto f = std::make_unique<FakeTextField>(rect);
        last = f.get(); // valid while the caller keeps the field
        ++made;
        return f;
    }
    FakeTextField* last = nullptr;
    int made = 0;
};

// In-memory settings for tests of modules that only need the Settings interface.
class MemorySettings final : public Settings {
public:
    // Only a stored boolean true reads as on; a stored number or string gives false.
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
