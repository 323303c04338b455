/*
 * Reports the formatting of the selection and looks after the style binding, a character style the
 * control keeps apart from the text. The queries pass straight through to the document, and those
 * with a bool flag hand on the caller's choice of anywhere. The binding is copied from a style
 * run, either the one at the selection's end or the one at the caret. findInsertionReferences
 * makes sure that both a run and a binding exist before it returns them.
 */
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXStyleRun.h"

// The selection queries hand the document an argument no element carries (-1, the empty
// name), so that what comes back is the value the selection shares, or 0 when it is mixed.

qint64 RichText::selectionAlignment() const {
    return checked(doc.get(), "document")->selectionAlignment(-1);
}

quint32 RichText::selectionBackgroundColor(bool& isUniform) const {
    // Two answers come back: the colour as the result and, through the reference, whether the
    // selection agrees on it.
    return checked(doc.get(), "document")->selectionBackgroundColor(isUniform);
}

bool RichText::selectionBold(bool anywhere) const {
    return checked(doc.get(), "document")->selectionBold(anywhere);
}

quint32 RichText::selectionFontColor(bool& isUniform) const {
    return checked(doc.get(), "document")->selectionFontColor(isUniform);
}

QString RichText::selectionFontName() const {
    return checked(doc.get(), "document")->selectionFontName(QString());
}

qint64 RichText::selectionFontSize() const {
    return checked(doc.get(), "document")->selectionFontSize(-1);
}

bool RichText::selectionHasBackgroundColor(bool& isUniform) const {
    // Whether a background colour is defined is asked separately; the colour itself comes from
    // selectionBackgroundColor.
    return checked(doc.get(), "document")->selectionIsBackgroundColorDefined(isUniform);
}

QString RichText::selectionHyperLink(bool& inNewWindow) const {
    return checked(doc.get(), "document")->selectionHyperLink(inNewWindow);
}

bool RichText::selectionHyperLinkColor(quint32& hyperLinkColor, quint32& hyperLinkColorRollover,
                                       quint32& hyperLinkColorVisited, quint32& hyperLinkColorDisabled,
                                       bool& underlineNormal, bool& underlineRollover, bool& underlineVisited,
                                       bool& underlineDisabled) const {
    // Four colours and then four underline flags, both in the order normal, rollover, visited,
    // disabled. Within each group the types are equal, so a swapped pair would compile unnoticed.
    return checked(doc.get(), "document")
        ->selectionHyperLinkColor(hyperLinkColor, hyperLinkColorRollover, hyperLinkColorVisited,
                                  hyperLinkColorDisabled, underlineNormal, underlineRollover, underlineVisited,
                                  underlineDisabled);
}

bool RichText::selectionItalic(bool anywhere) const {
    return checked(doc.get(), "document")->selectionItalic(anywhere);
}

double RichText::selectionLineSpacing() const {
    return checked(doc.get(), "document")->selectionLineSpacing(-1.0);
}

bool RichText::selectionMarked(bool anywhere) const {
    return checked(doc.get(), "document")->selectionMarked(anywhere);
}

double RichText::SelectionOpacity() const {
    return double(checked(doc.get(), "document")->selectionOpacity(-1));
}

bool RichText::SelectionShadow(quint32& shadowColor, double& shadowBlur, double& shadowOffset, double& shadowAngle,
                               double& shadowOpacity, bool anywhere) const {
    return checked(doc.get(), "document")
        ->selectionShadow(shadowColor, shadowBlur, shadowOffset, shadowAngle, shadowOpacity, anywhere);
}

bool RichText::selectionStrikethrough(bool anywhere) const {
    return checked(doc.get(), "document")->selectionStrikethrough(anywhere);
}

bool RichText::selectionSubscript(bool anywhere) const {
    return checked(doc.get(), "document")->selectionSubscript(anywhere);
}

bool RichText::selectionSuperscript(bool anywhere) const {
    return checked(doc.get(), "document")->selectionSuperscript(anywhere);
}

bool RichText::selectionUnderline(bool anywhere) const {
    return checked(doc.get(), "document")->selectionUnderline(anywhere);
}

// Null clears the binding and a style run replaces it with a copy. An object of another kind, such
// as a picture, leaves the previous binding in place.
void RichText::setStyleBinding(const RXBase* object) {
    if (!object) {
        styleBinding.reset();
        return;
    }
    // The binding is a style of its own, never shared with the run it came from.
    if (const auto* run = dynamic_cast<const RXStyleRun*>(object))
        styleBinding = std::make_shared<RXCharacterStyle>(this, *run);
}

void RichText::setSelectStyleBinding() {
    RXDocument* document = checked(doc.get(), "document");
    if (!document->isSelected())
        return;
    RXInsertionOffset start(document);
    RXInsertionOffset end(document);
    document->getSelectionRange(start, end);
    // The end of the selection decides, not its start. The raw pointer is good only for this call,
    // which suffices because setStyleBinding copies the run and does not keep it. Finding no
    // object clears the binding.
    setStyleBinding(document->getObjectAtOffset(end).get());
}

// Despite its name this can change the document: a caret without a style run gets a new one,
// inserted into its paragraph.
void RichText::findInsertionReferences(std::shared_ptr<RXCharacterStyle>& style, std::shared_ptr<RXStyleRun>& run) {
    RXDocument* document = checked(doc.get(), "document");
    run = document->getCurrentStyleRun();
    if (!run) {
        const RXInsertionOffset position = document->getInsertionOffset();
        const std::shared_ptr<RXParagraph> paragraph = document->getParagraph(position.paragraph);
        checked(paragraph.get(), "paragraph");
        run = std::make_shared<RXStyleRun>(this, true);
        // At offset 0 the new run must precede whatever the paragraph holds; at another offset it
        // goes to the paragraph's end.
        if (position.offset == 0)
            paragraph->insertObject(0, run, true);
        else
            paragraph->addObject(run);
    }
    // An existing binding wins over the run's own style, so formatting already chosen for the
    // caret is not lost. A new one cannot stay null, since run is a style run by now.
    if (!styleBinding)
        setStyleBinding(run.get());
    // The caller shares this object with the control, so changes made through style also change
    // the binding.
    style = styleBinding;
}
