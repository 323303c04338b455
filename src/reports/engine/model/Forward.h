#pragma once

#include <memory>
#include <vector>

class QImage;

namespace PXR_Pagrin {

class Base;
class Document;
class Page;
class Item;
class GroupItem;
class RectItem;
class RoundRectItem;
class OvalItem;
class LineItem;
class TextItem;
class ImageItem;
class RTFTextItem;
class StyleSet;
class IMetadata;
class IRenderer;
class IPage;
class IContainer;
class View;

using StyleSetPtr = std::shared_ptr<StyleSet>;
using PagePtr = std::shared_ptr<Page>;
using ItemPtr = std::shared_ptr<Item>;
using ItemList = std::vector<ItemPtr>;
using MetadataPtr = std::shared_ptr<IMetadata>;
// One picture object shared by every holder, so that drawing into it shows in all of them.
using PicturePtr = std::shared_ptr<QImage>;

} // namespace PXR_Pagrin
