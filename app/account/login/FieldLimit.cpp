/*
 * Ties a field's change notification to a handler and trims the text in place once the change has
 * happened.
 */
#include "app/account/login/FieldLimit.h"

#include <string>
#include <utility>

namespace field_limit {

void cutAfterChange(ui::TextField& field, const InputLimit& limit) {
  const bool chinese = field.inputLanguage() == kChineseInputLanguage;
  if (chinese && field.hasMarkedText()) return;
  std::string cut = limit.cut(field.text(), chinese);
  // Writes only a text that differs, so a field within its limit is not reset.
  if (cut != field.text()) field.setText(std::move(cut));
}

void observeChanges(const void* owner, const std::shared_ptr<ui::TextField>& field,
                    std::function<void(const foundation::Notification&)> heard) {
  // The field is passed as the sender to listen to, which keeps other fields' changes away from
  // this handler.
  foundation::NotificationCenter::defaultCenter().addObserver(owner, ui::notify::kTextFieldTextDidChange,
                                                              std::move(heard), field.get());
}

}  // namespace field_limit
