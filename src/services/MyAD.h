#pragma once
// The promotion banner: cycles pictures of other apps and opens the store page
// of the promoted app when tapped. The picture is drawn by the Image beside it
// and a tap arrives through the Button beside it (both optional).
#include <string>
#include <vector>

#include "platform/Node.h"

class MyAD : public eng::Behaviour {
 public:
  std::string icon;                 ///< resource path of the picture on show ("image/ad/" + name)
  std::vector<std::string> images;  ///< picture names under "image/ad/"
  std::string storeLink;            ///< store id of the promoted app
  int id = 0;                       ///< index of the picture shown
  float delay = 0;                  ///< seconds since the last change
  float maxDelay = 3;               ///< seconds between changes, drawn from [3, 4] when shown

  void awake() override;
  void onEnable() override;
  void fixedUpdate() override;
  /// The banner was tapped.
  void click();

 private:
  void showPicture();
};
