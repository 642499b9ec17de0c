// The application's error box: where every error raised in a handler ends up.
#pragma once

#include <QString>
#include <functional>
#include <string>

namespace quintorel {

class Error;

// Shows an application-modal message box with the error icon and one OK button, the
// message with "." appended as its text and the application's name as its title. Returns
// when the user has pressed OK.
void showErrorBox(const std::string& message);
// The error's message in the window's language; the file it names, if any, in native
// separators below it as the box's informative text.
void showErrorBox(const Error& error);

// Tests replace the box with a function that receives the text, the title and the informative
// text the box would show. An empty function restores the box. Returns the function in place
// before.
using ErrorBoxHook =
    std::function<void(const QString& text, const QString& title, const QString& informative)>;
ErrorBoxHook setErrorBoxHook(ErrorBoxHook hook);

}  // namespace quintorel
