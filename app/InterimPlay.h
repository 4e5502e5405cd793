// Keeps a board on screen until the menus and levels exist: a new board of uniformly random
// colours at start and whenever the last one has been swept away.
#pragma once
#include "platform/core/Object.h"

class InterimPlay : public fw::Component {
protected:
    void Update() override;

private:
    fw::SequenceRef build_;
};
