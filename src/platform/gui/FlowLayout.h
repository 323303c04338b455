#pragma once

#include <QLayout>
#include <QList>

// A widget that chooses its own width in a FlowLayout instead of its size hint.
class FlowSizedItem {
public:
    virtual ~FlowSizedItem() = default;
    // When true the width is flowOptimalWidth(), otherwise the size hint's width; either
    // is then held between flowMinWidth() and flowMaxWidth(), where 0 means no bound.
    virtual bool flowAutoWidth() const = 0;
    virtual int flowMinWidth() const = 0;
    virtual int flowMaxWidth() const = 0;
    virtual int flowOptimalWidth() const = 0;
};

// Lays its items out left to right and starts a new line when the next item no longer
// fits the width; each line is as high as its highest item.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // The width the item takes in a line.
    static int itemWidth(const QLayoutItem* item);

private:
    int gap() const;
    // Places the items within `rect` (only measures when `apply` is false); returns the
    // height used, margins included.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> mItems;
};
