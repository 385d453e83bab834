#pragma once
// Controls created in code in the place of a placeholder control of an XRC template
// (wxPropertyGrid has no XRC handler; the grid and picture controls are ours).

class wxWindow;

// The placeholder of an XRC "unknown" control of a dialog, by the control's XRC name:
// wx creates it as a panel named "<name>_container" with an id of its own, so it is
// found by that name. Null when the template has no such control.
wxWindow* QvUiFindPlaceholder(wxWindow* dialog, const char* name);

// Gives `created` the placeholder's id, name, rectangle, tab position and place in a
// sizer, then destroys the placeholder. `created` must already be a child of the
// placeholder's parent.
void QvUiReplacePlaceholder(wxWindow* placeholder, wxWindow* created);
