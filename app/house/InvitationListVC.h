#pragma once

#include "app/shell/BaseViewController.h"

// The invitations the user received. So far an empty screen; the list comes with the house
// invitations. Main thread only.
class InvitationListVC : public BaseViewController {
  FOUNDATION_CLASS(InvitationListVC)
};
