// Edits from outside reach a paragraph with any positions and any text: carets and ranges
// negative, reversed or far past the end, item indexes outside the list, texts with NUL,
// line ends, lone surrogates and emoji, on paragraphs that hold nothing but a picture, a
// tab or a marker. Whatever comes, the paragraph stays whole: its items numbered without a
// gap from 1, its length their sum, each of them pointing back at it.
#include "ModelFixture.h"
#include "ParagraphNotation.h"

#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"

#include <functional>

namespace {

// The same sequence on every run.
class Lcg {
public:
    explicit Lcg(quint32 seed) : mState(seed) {}
    quint32 next() { return mState = mState * 1664525u + 1013904223u; }
    qint64 between(qint64 low, qint64 high) { return low + qint64(next() % quint32(high - low + 1)); }

private:
    quint32 mState;
};

class RXParagraphEditSweepTest : public ModelFixture {
protected:
    RXParagraphEditSweepTest() { control.allowPictures = true; }

    std::shared_ptr<RXParagraph> make(const char* items) {
        auto paragraph = paragraphWith(0, ParagraphNotation::read(control, QString::fromUtf8(items)));
        return paragraph;
    }

    // A place near the paragraph, or one far outside it.
    static qint64 place(Lcg& random, qint64 length) {
        switch (random.between(0, 5)) {
        case 0:
            return -random.between(1, 1000);
        case 1:
            return length + random.between(1, 1000);
        case 2:
            return random.between(0, 1) ? std::numeric_limits<qint64>::min() / 2
                                        : std::numeric_limits<qint64>::max() / 2;
        default:
            return random.between(0, length + 1);
        }
    }

    static QString text(Lcg& random) {
        static const QString fragments[] = {
            QStringLiteral("ab"),
            QString(QChar(0)),
            QStringLiteral("\r\n"),
            QStringLiteral("\t"),
            QString(QChar(0xD83D)),                // a lone high surrogate
            QString(QChar(0xDE00)),                // a lone low surrogate
            QString::fromUtf8("\xF0\x9F\x98\x80"), // an emoji
            QString(QChar(0x0301)),                // a combining mark
            QString(),
        };
        QString out;
        for (qint64 n = random.between(0, 3); n > 0; --n)
            out += fragments[random.between(0, qint64(std::size(fragments)) - 1)];
        return out;
    }

    std::shared_ptr<RXPicture> picture() {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        return std::make_shared<RXPicture>(&control, image, true, false);
    }

    // Numbered from 1 without gaps, as long as its items together, each pointing back.
    static void expectWhole(RXParagraph& paragraph, const std::string& context) {
        qint64 next = 1;
        qint64 total = 0;
        for (qint64 i = 0; i < paragraph.getItemCount(); ++i) {
            const auto item = paragraph.getItem(i);
            ASSERT_NE(item, nullptr) << context;
            EXPECT_EQ(item->getParagraph(), &paragraph) << context << ", item " << i;
            EXPECT_EQ(item->getStartPosition(), next) << context << ", item " << i;
            EXPECT_EQ(item->getEndPosition(), next + item->getLength() - 1) << context << ", item " << i;
            next += item->getLength();
            total += item->getLength();
        }
        EXPECT_EQ(paragraph.getLength(), total) << context;
    }
};

TEST_F(RXParagraphEditSweepTest, AnyPositionsAndTextsLeaveTheParagraphWhole) {
    using Edit = std::function<std::string(RXParagraph&, Lcg&)>;
    const std::vector<Edit> edits = {
        [](RXParagraph& p, Lcg& r) {
            const qint64 at = place(r, p.getLength());
            p.insertString(at, text(r));
            return "insertString at " + std::to_string(at);
        },
        [](RXParagraph& p, Lcg& r) {
            const qint64 at = place(r, p.getLength());
            p.insertTabCharacter(at);
            return "insertTabCharacter at " + std::to_string(at);
        },
        [this](RXParagraph& p, Lcg& r) {
            const qint64 at = place(r, p.getLength());
            static const char* lists[] = {"[x|b]", "[TAB][y]", "[MARK]", "[PIC]", "", "[][]"};
            const auto list = ParagraphNotation::read(control, QString::fromUtf8(lists[r.between(0, 5)]));
            p.insertObjects(at, RXParagraph::ItemList(list.begin(), list.end()));
            return "insertObjects at " + std::to_string(at);
        },
        [](RXParagraph& p, Lcg& r) {
            const qint64 at = place(r, p.getLength());
            p.deleteCharacter(at);
            // As the document does after a deletion.
            p.makeDirty();
            return "deleteCharacter at " + std::to_string(at);
        },
        [](RXParagraph& p, Lcg& r) {
            const qint64 first = place(r, p.getLength());
            const qint64 last = place(r, p.getLength());
            p.deleteSegment(first, last);
            p.makeDirty();
            return "deleteSegment " + std::to_string(first) + ".." + std::to_string(last);
        },
        [this](RXParagraph& p, Lcg& r) {
            const qint64 at = place(r, p.getLength());
            p.insertPicture(at, picture());
            return "insertPicture at " + std::to_string(at);
        },
        [](RXParagraph& p, Lcg&) {
            p.optimizeParagraph();
            return std::string("optimizeParagraph");
        },
        [this](RXParagraph& p, Lcg& r) {
            auto run = std::make_shared<RXStyleRun>(&control, text(r), true, -1);
            run->bold = r.between(0, 1) == 1;
            p.addObject(run);
            return std::string("addObject");
        },
        [](RXParagraph& p, Lcg& r) {
            // Splitting leaves the numbering to its caller.
            const qint64 at = place(r, p.getLength());
            p.findAndSplitSegment(at);
            p.updatePositions(true);
            return "findAndSplitSegment at " + std::to_string(at);
        },
    };

    for (const char* start :
         {"[Hello world]", "", "[PIC]", "[TAB]", "[MARK]", "[ab|k][TAB][cd|b][PIC][ef]"}) {
        Lcg random(0x5EED);
        auto paragraph = make(start);
        for (int step = 0; step < 1500; ++step) {
            const std::string what =
                edits[size_t(random.between(0, qint64(edits.size()) - 1))](*paragraph, random);
            paragraph->updatePositions(false);
            expectWhole(*paragraph, std::string(start) + ", step " + std::to_string(step) + ": " + what);
            if (HasFailure())
                return;
            // Keep the paragraph short enough that the sweep visits every kind of place.
            if (paragraph->getLength() > 200) {
                paragraph->deleteSegment(1, paragraph->getLength() - 50);
                paragraph->makeDirty();
            }
        }
    }
}

} // namespace
