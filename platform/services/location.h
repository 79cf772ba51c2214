#pragma once

#include <memory>
#include <vector>

#include "platform/base/object.h"

namespace services {

struct Coordinate {
  double latitude = 0;
  double longitude = 0;
};

class LocationManager;

// What a location manager reports, on the main thread.
class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  // The newest position last.
  virtual void didUpdateLocations(LocationManager&, const std::vector<Coordinate>& /*locations*/) {}
  virtual void didFailWithError(LocationManager&, int /*code*/) {}
};

enum class LocationAccuracy { Best, TenMeters, Kilometer };

// The device's position. A manager reports to its delegate while it updates; the stand-in
// reports the fixes and failures the test side delivers. Main thread only.
class LocationManager : public foundation::Object {
  FOUNDATION_CLASS(LocationManager)

 public:
  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  LocationAccuracy desiredAccuracy() const { return accuracy_; }
  void setDesiredAccuracy(LocationAccuracy accuracy) { accuracy_ = accuracy; }
  // Metres a device must move before a new position is reported.
  double distanceFilter() const { return distanceFilter_; }
  void setDistanceFilter(double metres) { distanceFilter_ = metres; }
  // Asks the user, once per app, to allow positions while the app is in use.
  void requestWhenInUseAuthorization();
  bool whenInUseRequested() const { return whenInUseRequested_; }
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdating() const { return updating_; }

  // Test side: every manager that is updating gets the position (or the failure), in the order
  // they started.
  static void deliverFix(Coordinate coordinate);
  static void deliverFailure(int code);
  // Managers updating now.
  static std::size_t updatingCount();

 private:
  std::weak_ptr<LocationManagerDelegate> delegate_;
  LocationAccuracy accuracy_ = LocationAccuracy::Best;
  double distanceFilter_ = 0;
  bool whenInUseRequested_ = false;
  bool updating_ = false;
};

// The failure code of a position that cannot be found.
inline constexpr int kLocationErrorUnknown = 0;

}  // namespace services
