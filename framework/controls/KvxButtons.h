#pragma once
// TKvxGlassButton: the framework's usual push button, drawn as a glass face in a shade of its
// parent's colour with the caption in the button's own font, so that light captions stay
// readable on the dark panels that carry these buttons. Kinds, glyphs and badges are not part
// of this button.

#include "platform/toolkit/StdCtrls.h"

class TKvxGlassButton : public TButton
{
    Q_OBJECT
public:
    explicit TKvxGlassButton(TComponent *owner);

protected:
    void DrawItem(const TDrawItemStruct &item) override;
};
