#pragma once

#include <QColor>
#include <QTableWidget>

class QPainter;

// A list that tints every other row and paints selected rows in the system highlight
// colour with bold white text. It paints every cell's background itself; a host adds
// to a cell through cellBackgroundPaint and may draw a cell's text itself through
// CellTextPaint (setting `handled`).
class AlternatingList : public QTableWidget {
    Q_OBJECT
public:
    static constexpr QRgb kAlternateColor = 0xEDF4FF;

    explicit AlternatingList(QWidget* parent = nullptr);
    ~AlternatingList() override;

    // Stores the tint and repaints.
    void SetAlternatingColor(const QColor& color);
    // Stores the choice; shows only at the next repaint.
    void SetAlternatingRows(bool value);
    QColor alternateColor() const { return mAlternateColor; }
    bool alternateRows() const { return mAlternateRows; }

    // The fill of a cell's background, or an invalid colour when the cell gets none.
    QColor cellFill(int row, bool selected) const;

signals:
    void Open();
    void cellBackgroundPaint(QPainter& g, int row, int column);
    void CellTextPaint(QPainter& g, int row, int column, int x, int y, bool& handled);

protected:
    virtual void Event_Open();
    virtual void Event_cellBackgroundPaint(QPainter& g, int row, int column);
    // True when the host drew the text itself.
    virtual bool Event_CellTextPaint(QPainter& g, int row, int column, int x, int y);

    bool event(QEvent* e) override;

private:
    friend class AlternatingListDelegate;

    bool mOpened = false;
    bool mAlternateRows = true;
    QColor mAlternateColor;
};
