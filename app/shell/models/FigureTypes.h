#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One personality type of the "/velqo/usertypelist" reply: its title and its id, which the
// server may send as a number. An archive keeps the title only.
class FigureTypes : public ReplyModel<FigureTypes> {
  FOUNDATION_CLASS(FigureTypes)

 public:
  std::string title() const { return title_.value_or(""); }
  void setTitle(std::string value) { title_ = std::move(value); }
  std::string typesIdentifier() const { return typesIdentifier_.value_or(""); }
  void setTypesIdentifier(std::string value) { typesIdentifier_ = std::move(value); }

 private:
  friend ReplyModel<FigureTypes>;
  static const reply::Fields<FigureTypes>& replyFields();

  ReplyText title_;
  ReplyText typesIdentifier_;
};
