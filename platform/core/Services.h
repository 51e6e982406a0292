#pragma once
// Small interfaces over the native services. Qt implementations live in platform/,
// fakes for tests in Fakes.h. Nothing here needs Qt Gui.
#include <QJsonValue>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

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

// Native alert: never blocks the event loop; done gets the index of the pressed button
// (0 for the first), or -1 when the alert was closed without one.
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

// Opens a file of the app's own (an export) with the application the system assigns to it.
// Implementations open only existing files inside the app's own folders.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    virtual bool openFile(const QString& path) = 0;
};

// Window mode, cursor and the end of the app.
class AppWindow {
public:
    virtual ~AppWindow() = default;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isFullScreen() const = 0;
    virtual void setCursorVisible(bool visible) = 0;
    // Ends the application.
    virtual void quit() = 0;
};

struct MailRequest {
    QStringList to;
    QString subject;
    QString body;
    bool bodyIsHtml = true;
    QString attachmentPath; // "" for none
    QString attachmentType; // media type, for example "image/jpg"
};

// The mail dialog. False when no dialog could be opened (mail not supported or not set up).
class Mailer {
public:
    virtual ~Mailer() = default;
    virtual bool compose(const MailRequest& mail) = 0;
};

struct RatingRequest {
    QString iosAppId;
    QString androidPackage;
    QStringList androidStores; // "google", "samsung", "amazon", "nook"
};

// The store's rating dialog for this app. False where there is none.
class StoreRating {
public:
    virtual ~StoreRating() = default;
    virtual bool showRating(const RatingRequest& request) = 0;
};

// Capture of the whole stage, margins included, at the screen's full pixel resolution.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Writes the image to path (format from the suffix: ".jpg", ".png"), replacing a file there.
    virtual bool saveTo(const QString& path) = 0;
    // Keeps the capture where the platform keeps pictures; the file written, or "".
    virtual QString saveToPictures(const QString& baseName) = 0;
};

// A native single-line text field over the stage. Deleting it removes it.
class TextField {
public:
    virtual ~TextField() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
    virtual void setPlaceholder(const QString& text) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Focus brings up the on-screen keyboard where there is one.
    virtual void setKeyboardFocus(bool focus) = 0;
    virtual bool hasKeyboardFocus() const = 0;
    // "began" (focus taken), "editing" (text changed by the user), "submitted" (the
    // keyboard's submit key), "ended" (focus left).
    std::function<void(const QString& phase)> onInput;
};

class TextFields {
public:
    virtual ~TextFields() = default;
    // rect is in content coordinates; the text is black on white.
    virtual std::unique_ptr<TextField> create(const QRectF& rect, const QString& fontFamily, double fontSize,
                                              Qt::Alignment alignment = Qt::AlignLeft) = 0;
};

// Opening an address only when it is a web page.
bool isWebUrl(const QString& url);

} // namespace plat
