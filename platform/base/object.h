#pragma once

#include <any>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace foundation {

// Root of the reference-counted object trees of the app and the platform layer.
// Objects are always owned by shared_ptr (made through make<T>()), so that weak
// back references (delegates, superviews, posted callbacks) go empty on release.
// Constructors only set fields; work that needs self() belongs in didInit().
class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  static constexpr const char* staticClassName() { return "Object"; }
  virtual const char* className() const { return staticClassName(); }
  // "<ClassName: 0x...>" unless a class has something better to say.
  virtual std::string description() const;

  // Runs once, right after make<T>() constructed the object inside its shared_ptr.
  virtual void didInit() {}

  // Null while the object is not (or no longer) owned by a shared_ptr, e.g. in its destructor.
  template <class T = Object>
  std::shared_ptr<T> self() {
    return std::dynamic_pointer_cast<T>(weak_from_this().lock());
  }
  template <class T = Object>
  std::shared_ptr<const T> self() const {
    return std::dynamic_pointer_cast<const T>(weak_from_this().lock());
  }
  template <class T = Object>
  std::weak_ptr<T> weakSelf() {
    return self<T>();
  }

  // Values stored on an object by key identity (the address of a static), for state a class
  // does not declare. An empty value removes the entry. Belongs to the object's thread.
  void setAssociated(const void* key, std::any value);
  // The value stored under the key; empty when there is none.
  std::any associated(const void* key) const;

 private:
  // Most objects never carry one, and those that do carry one or two: a short list.
  std::vector<std::pair<const void*, std::any>> associated_;
};

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
  auto object = std::make_shared<T>(std::forward<Args>(args)...);
  object->didInit();
  return object;
}

}  // namespace foundation

// Gives a class its name at run time: className() for descriptions and registries.
#define FOUNDATION_CLASS(Name)                                                      \
 public:                                                                            \
  static constexpr const char* staticClassName() { return #Name; }                 \
  const char* className() const override { return staticClassName(); }             \
                                                                                    \
 private:
