/*
 * Builds the code editor control; TTextFieldControl does the field work.
 */
#include "platform/dbcontrols/DBCodeEdit.h"

TDBCodeEditor::TDBCodeEditor(TComponent *owner)
    : TTextFieldControl(owner)
{}

TDBCodeEditor::~TDBCodeEditor() = default;
