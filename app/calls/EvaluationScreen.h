#pragma once

#include <memory>
#include <string>

class PersonInfoModel;

// What the call screen gives the evaluation screen it opens by class name ("EvaluationVC")
// after a priced call: the partner and the server's call record id. Main thread.
class EvaluationScreen {
 public:
  virtual ~EvaluationScreen() = default;
  virtual void setPersonMD(std::shared_ptr<PersonInfoModel> person) = 0;
  virtual void setChatID(const std::string& chatID) = 0;
};
