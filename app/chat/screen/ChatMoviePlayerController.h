#pragma once

#include <memory>
#include <string>

#include "platform/media/movie_player.h"
#include "platform/ui/view_controller.h"

// The full-screen movie player the chat screen presents for a video message: it plays its
// movie once it is on screen and stops when it leaves. Main thread only.
class ChatMoviePlayerController : public ui::ViewController {
  FOUNDATION_CLASS(ChatMoviePlayerController)

 public:
  explicit ChatMoviePlayerController(std::string url = {})
      : moviePlayer_(foundation::make<media::MoviePlayer>(std::move(url))) {}

  media::MoviePlayer& moviePlayer() { return *moviePlayer_; }

  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  std::shared_ptr<media::MoviePlayer> moviePlayer_;
};
