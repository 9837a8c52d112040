#pragma once
// One member of a spawn group and its delay. The member belongs to the list of its own level in
// GameRawData; the group only points at it.

template <typename Member>
struct GroupMember {
    Member* unit = nullptr;
    float delay = 0.0f;  // seconds
};
