#pragma once
// Runs a body of changes between BeginUpdate and EndUpdate of a string list, a collection or
// anything else with that pair. The update also ends when the body raises. Not a destructor
// guard: EndUpdate runs change handlers, which may raise themselves.

template<class Updatable, class Body>
void Updating(Updatable &object, Body &&body)
{
    object.BeginUpdate();
    try {
        body();
    } catch (...) {
        object.EndUpdate();
        throw;
    }
    object.EndUpdate();
}
