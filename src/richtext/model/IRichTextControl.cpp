#include "richtext/model/IRichTextControl.h"

IRichTextControl::~IRichTextControl() = default;
