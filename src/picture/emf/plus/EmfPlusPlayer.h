#pragma once

#include "picture/Picture.h"
#include "picture/emf/plus/EmfPlusParser.h"

#include <QPainter>

#include <array>

namespace kestrel::picture::emfplus {

// Everything Save and BeginContainer keep.
struct GraphicsState {
    QTransform world;
    QTransform container; // what the open containers map their contents through
    Unit pageUnit = Unit::Display;
    double pageScale = 1;
    std::optional<QPainterPath> clip; // device units; none is the infinite clip
    bool antialias = false;
    int textHint = 0;
    int interpolation = 0;
    int pixelOffset = 0;
    bool sourceCopy = false;
    QPoint renderingOrigin;
};

// Plays a document's records onto a painter, comment by comment as the metafile's own player
// meets them, or all at once. `base` maps the device units the records were made for onto the
// painter. Each comment gives the painter back in the state it found it in, and draws within
// the clip the painter had when the player was made. The play may be asked to stop; the
// metafile images the records draw share its budget.
class Player {
public:
    Player(const Document& document, QPainter& painter, const QTransform& base, MetafilePlay& play);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void playComment(int comment);
    void playAll();
    // Whether the metafile's own drawing records are drawn now: before our first record, after
    // a GetDC one until our next, and wherever our records were damaged.
    bool drawsFallback() const { return drawsFallback_; }

private:
    void play(const Record& record);
    void define(const DefineObject& record);
    void fill(const FillShape& record);
    void stroke(const StrokeShape& record);
    void fillObject(const FillObject& record);
    void strokePath(const StrokePathObject& record);
    void clear(const Clear& record);
    void drawImage(const DrawImage& record);
    void drawString(const DrawString& record);
    void drawDriverString(const DrawDriverString& record);
    void drawCharacters(const DrawDriverString& record);
    void setHint(const SetHint& record);
    void stack(const StackRecord& record);
    void transform(const WorldTransform& record);
    void page(const PageTransform& record);
    void clip(const SetClip& record);

    template <typename T>
    const T* object(int id) const;
    std::optional<BrushObject> brush(const BrushRef& ref) const;
    void fillWith(QPainterPath path, const BrushObject& brush);
    void strokeWith(const QPainterPath& path, int pen);
    void combineClip(const QPainterPath& device, int combine);
    void popTo(std::uint32_t index);
    struct TextSetup;
    std::optional<TextSetup> prepareText(int font, const BrushRef& brush);
    // The painter set up for a drawing record: clip, transform, hints.
    void prepare();
    QTransform worldToDevice() const;
    double unitPixels(Unit unit) const;
    // How many world units a size given in `unit` takes: the page's scale does not count.
    double unitsInPage(Unit unit) const;

    const Document& document_;
    QPainter& painter_;
    MetafilePlay& play_;
    QTransform base_;
    std::optional<QPainterPath> givenClip_; // device coordinates
    GraphicsState state_;
    std::vector<std::pair<std::uint32_t, GraphicsState>> saved_;
    std::array<std::shared_ptr<const PlusObject>, 64> objects_;
    bool clipChanged_ = false;
    bool drawsFallback_ = true;
};

template <typename T>
inline const T* Player::object(int id) const
{
    if (id < 0 || id >= int(objects_.size()) || !objects_[std::size_t(id)])
        return nullptr;
    return std::get_if<T>(objects_[std::size_t(id)].get());
}

} // namespace kestrel::picture::emfplus
