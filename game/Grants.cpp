/*
 * Pays a grant into the player record by walking the item table, then raises one event.
 */
#include "game/Grants.h"

#include "game/GameManager.h"
#include "game/GameStatus.h"
#include "support/Tools.h"

void GrantToPlayer(const Grant& grant) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (grant.diamonds > 0) gm->gameStatus->ReceiveDiamond(grant.diamonds);
    for (const ItemInfo& item : kItems) {
        int& count = gm->gameData.*item.stock;
        // Numbers start at 1: item 3 reads items[2].
        count = Tools::AddCapped(count, grant.items[item.number - 1], GameData::maxItemCount);
    }
    gm->events.itemsChanged.Raise();
}
