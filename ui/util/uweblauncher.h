#pragma once

#include <string>

// Hands web addresses and mail addresses to the desktop's opener ("xdg-open", through
// platform/process: an argument list, never a shell). Only "http" and "https" addresses and
// "mailto" mails are ever handed over; every other text is refused, since the desktop would open
// local files, scripts or other programs for it. Tests record the launches with
// platform::setDesktopStarter. UI thread.

// A link-like text: a colon, a slash after it and a dotted part after the colon ("ftp://x.org" too).
// Says how to draw a text, not whether it may be opened.
bool isWebAddress(const char* text);
// Text on both sides of the at sign (a leading "mailto:" is allowed).
bool isMailAddress(const char* text);

// Only "http://" or "https://" (any case) followed by a host, without blanks or control characters.
bool isOpenableWebAddress(const char* text);
// The address with one leading "http://" or "https://" (any case) left out, for showing.
std::string stripWebScheme(const char* text);
// The address with one leading "mailto:" (any case) left out.
std::string stripMailScheme(const char* text);

// Opens an openable web address; false (nothing started) for any other text.
bool openWebAddress(const char* address);
// Starts a new mail: "mailto:" with the address (a leading "mailto:" dropped) and the subject,
// percent-encoded. False for an address that is no plain mail address (blanks, control characters,
// '?', '&', '#', quotes, angle brackets, '/', '\\' or a second at sign).
bool sendMail(const char* address, const char* subject);
