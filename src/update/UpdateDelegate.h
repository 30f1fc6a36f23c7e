#pragma once

#include "update/Release.h"

// Who started a check: the user (the window shows every outcome) or the schedule.
enum class CheckOrigin { user, scheduled };

// What the program answers when the updater asks how to bring an update to the user.
// Called on the main thread.
class UpdateDelegate {
public:
    virtual ~UpdateDelegate() = default;

    // Whether the program can remind the user of a scheduled update itself, gently.
    virtual bool supportsGentleReminders() = 0;
    // Asked, when gentle reminders are supported, whether the updater's window should show
    // a scheduled update now.
    virtual bool showsScheduledUpdateNow(bool inImmediateFocus) = 0;
    // An update was found; shownByUpdater says whether the updater's window shows it.
    virtual void willShowUpdate(const Release &release, bool shownByUpdater, CheckOrigin origin) = 0;
    // The user answered the update shown to them.
    virtual void didAttendToUpdate(const Release &release) = 0;
    // The check and whatever followed from it are over.
    virtual void willFinishUpdateCycle() = 0;
};
