#pragma once
// A titled table: a heading line, a row of column headings and numbered rows of values,
// with a stripe behind every odd row. Columns are defined first, then rows are written by
// number; the table grows to fit (about its centre, never shrinking). A text that would run
// into the next one in its row is squeezed (narrowed about its anchor) just enough.
#include "platform/DisplayObject.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

struct Shell;

namespace plat {
class Rect;
class Text;
} // namespace plat

class UIControl_StatsTable : public plat::Group {
    Q_OBJECT
public:
    // Inserted into parentLayer at (x, y); null parentLayer throws std::invalid_argument.
    UIControl_StatsTable(Shell& shell, plat::Group* parentLayer, const QString& headerText, qreal x, qreal y,
                         int baseFontSize = 14);

    // colAlign "left", "right" or "center"; font empty: FONT_TEXT; colour absent: grey 0.57.
    void addColumn(const QString& colHeader, qreal colWidth, const QString& colAlign = QStringLiteral("left"),
                   const QString& font = {}, std::optional<QColor> fontColor = {});
    // Makes rows 1..rowNum as needed, then writes the values given into row rowNum: a
    // number as its plain decimal text, a text unchanged; an invalid QVariant leaves that
    // field as it is.
    void updateRow(int rowNum, const QVariantList& values);
    // Removes everything the table drew; the group stays in its parent. Later calls do nothing.
    void destroy();

    int titleSize() const { return base_ + 4; }
    int rowHeight() const { return 20 + (base_ - 14); }
    int columnCount() const { return int(columns_.size()); }
    int rowCount() const { return int(rows_.size()); }
    plat::Rect* background() const { return background_; }
    plat::Rect* bar() const { return bar_; }
    plat::Text* title() const { return title_; }
    // 1-based; null when absent.
    plat::Text* heading(int column) const;
    plat::Rect* stripe(int row) const;
    plat::Text* field(int row, int column) const;

private:
    struct Column {
        plat::Text* heading = nullptr;
        qreal width = 0;
        QString align;
        QString font;
        QColor colour;
        qreal x = 0; // the anchor's x, from the last layout
    };
    struct Row {
        plat::Rect* stripe = nullptr;
        QList<plat::Text*> fields;
    };
    // Grows the background to fit, then places everything and logs.
    void updateLayout();
    // Places the title, the bar, the headings and the rows in the background as it is.
    void place();
    qreal rowY(int row) const; // 1-based, from the bar's place
    // Squeezes the texts of one line (a row's fields or the headings), column by column.
    void fit(const QList<plat::Text*>& texts) const;
    void fitAll() const;

    Shell& shell_;
    QString fontText_, fontNumeric_;
    int base_;
    plat::Rect* background_ = nullptr;
    plat::Rect* bar_ = nullptr;
    plat::Text* title_ = nullptr;
    QList<Column> columns_;
    QList<Row> rows_;
    bool destroyed_ = false;
};
