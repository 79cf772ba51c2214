/*
 * Fills file and location bodies in one step; preparing a file body also switches its compression
 * flag back on.
 */
#include "KRTiPhoneSDK/QVMessageBody.h"

#include <string>
#include <utility>

void QVFileMessageBody::initWithFile(std::string localPath, std::string displayName) {
  localPath_ = std::move(localPath);
  displayName_ = std::move(displayName);
  isCompress_ = true;
}

void QVLocationMessageBody::initWithCoordinate(QVLocationCoordinate coordinate, std::string title) {
  coordinate_ = coordinate;
  title_ = std::move(title);
}
