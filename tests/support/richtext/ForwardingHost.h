#pragma once

class RichText;

// The host side of a rich-text control that hands the canvas events the control leaves
// to its host straight back to the control's own operations, as one table:
// - a key: the caret keys and the deleting keys to their handlers, else, when the key
//   may be typed (no Control chord, the control not read-only), `insertText` of it, in
//   the control's style binding (an empty run of that style put at the caret first),
//   which over a selection takes the look of its first character before the selection
//   goes; typing and deleting then bring the caret into view;
// - a press of the left button (the right one is the contextual menu's, which keeps the
//   caret and the selection): the picture-handle test first (a handle grabbed begins a resize and nothing
//   more), else the press, the click count and the multi-clicks;
// - a move with the button held: a resize step while a handle is held; after a press
//   inside the selection, once past the platform's start-drag distance, a drag of the
//   selection (of the picture in resize mode when the press was on it); else a drag
//   selection, with Shift extending it;
// - the release: the end of a resize, else the single click, but only for the release of a
//   single press: the release of a double or triple click would find its point inside
//   the word or paragraph just selected and deselect it again;
// - a plain move: the pointer's shape; the wheel: the host's bars, three lines a notch.
// Drops are the control's own. Nothing else is installed: menus, spelling and scroll bars
// stay the host's to set.
namespace ForwardingHost {

// The handlers keep their state with them, so the control may outlive the caller.
void install(RichText& control);

} // namespace ForwardingHost
