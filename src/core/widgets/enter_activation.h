#pragma once

class QAbstractButton;

// Makes Enter and Return press `button` as Space does (QToolButton, for one, answers only to
// Space), so that every control of a page can be used with either key.
namespace EnterActivation {
void install(QAbstractButton *button);
// The same for every button of the application (check boxes and radio buttons keep Space).
void installForApplication();
} // namespace EnterActivation
