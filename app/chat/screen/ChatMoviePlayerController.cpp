/*
 * Ties playback to visibility: the movie starts after the screen has appeared and stops before it
 * disappears.
 */
#include "app/chat/screen/ChatMoviePlayerController.h"

void ChatMoviePlayerController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  moviePlayer_->play();
}

void ChatMoviePlayerController::viewWillDisappear(bool animated) {
  moviePlayer_->stop();
  ui::ViewController::viewWillDisappear(animated);
}
