// The board on screen: its lists, the build (restore or generate, then the drop-in), the hint and
// the reset. What the board holds is the level's; this file only shows it.
#include "presentation/CubeManager.h"

#include <string>

#include "game/GameManager.h"
#include "game/Level.h"
#include "platform/core/Pool.h"
#include "support/BlockPalette.h"
#include "support/MyDebug.h"

CubeManager::CubeManager() {
    for (size_t i = 0; i < kBlockPalette.size(); ++i)
        cubeColorValueList[i] = fw::Color::Rgb255(kBlockPalette[i].r, kBlockPalette[i].g, kBlockPalette[i].b);
}

Cube* CubeManager::CubeAt(Cell cell) const {
    for (Cube* c : AllCubeList)
        if (c->row == cell.row && c->column == cell.column) return c;
    return nullptr;
}

Cube* CubeManager::ArmedCube() const {
    const Level::Armed& armed = GameManager::Instance()->level->armed();
    return armed.item && armed.chosen ? CubeAt(armed.block) : nullptr;
}

CubeList CubeManager::CubesAt(const CellList& cells) const {
    CubeList out;
    for (const Cell& cell : cells)
        if (Cube* c = CubeAt(cell)) out.push_back(c);
    return out;
}

Board CubeManager::ShownBoard() const {
    Board b;
    for (const Cube* c : AllCubeList) b.Add({c->color, c->row, c->column, c->originalRow, c->originalColumn, c->index});
    return b;
}

void CubeManager::ShowBoard(const Board& board) {
    CubeList shown;
    for (const Block& b : board) {
        for (Cube* c : AllCubeList) {
            if (c->index != b.id) continue;
            c->Take(b);
            shown.push_back(c);
            break;
        }
    }
    AllCubeList = std::move(shown);
}

void CubeManager::GameStart() {
    GameManager* gm = GameManager::Instance();
    gm->level->ReleaseBuild();
    promptStartTime = static_cast<float>(Now());
    // A continued board with no pair left (stored while its level was ending) ends at once.
    if (gm->level->continued) EndIfNoMove();
}

bool CubeManager::EndIfNoMove() {
    OutcomePtr out = GameManager::Instance()->level->EndIfNoMove();
    if (out) EndLevel(out);
    return out != nullptr;
}

// ---- the build

fw::Sequence CubeManager::InitCubeList() {
    GameManager* gm = GameManager::Instance();
    // Held from the start, not only once blocks exist: nothing may act on a board being built.
    gm->level->HoldBuild();
    co_await fw::Wait(0.25);
    Reset();  // anything still listed goes back to the pool, never left drawn
    promptStartTime = 0;
    // A copy: restoring reuses pooled blocks, which must never touch the saved snapshot.
    const std::vector<CubeData> saved = gm->gameData.lastData;
    if (!GameManager::newGame && !saved.empty()) {
        const std::string fault = Board::Validate(saved);
        if (fault.empty()) {
            const Board board = Board::FromRecords(saved);
            for (const Block& b : board)
                if (Cube* c = Cube::Create(b, b.id == board.size())) AllCubeList.push_back(c);
            gm->level->PlaceBoard(board);
            co_return;
        }
        // A damaged save gets a fresh board for the same level rather than a broken one.
        MyDebug::Log("saved board not restored: " + fault);
        gm->gameData.lastData.clear();
    }
    // Each block is shown as it is placed: its drop-in draws come between the rules' own draws.
    const Board board = rules::Generate(gm->cubeColorList, gm->cubeColorRandomList, Rand(), [this](const Block& b) {
        if (Cube* c = Cube::Create(b, b.id == 100)) AllCubeList.push_back(c);
    });
    gm->level->PlaceBoard(board);
    CubeGroupStatistics();
}

// ---- the hint: after 4 idle seconds the largest group pulses

void CubeManager::Update() {
    if (promptHolds_ > 0) return;
    // The slack absorbs float rounding of the stored start time.
    if (promptStartTime != 0 && Now() - promptStartTime + 1e-4 >= 4.0 && !GameManager::gameOver()) StartPrompt();
}

void CubeManager::HoldPrompt() {
    if (promptHolds_++ > 0) return;
    promptHeldAt_ = Now();
    promptHeldStart_ = promptStartTime;
    promptHeldPulse_.reset();
    if (promptCubeList && !promptCubeList->empty()) {
        for (Cube* c : *promptCubeList) c->StopPrompt();
        promptHeldPulse_ = promptCubeList;
    }
}

void CubeManager::ReleasePrompt() {
    if (promptHolds_ == 0 || --promptHolds_ > 0) return;
    // Only what the hold stopped goes on: a clear, a new board or the level's end meanwhile
    // gave the hint a new start (or none) of its own.
    if (promptStartTime != 0 && promptStartTime == promptHeldStart_)
        promptStartTime += static_cast<float>(Now() - promptHeldAt_);
    if (promptHeldPulse_ && promptHeldPulse_ == promptCubeList)
        for (Cube* c : *promptCubeList) c->StartPrompt();
    promptHeldPulse_.reset();
}

void CubeManager::StartPrompt() {
    promptStartTime = 0;
    promptCubeList = std::make_shared<CubeList>();
    CubeGroupStatistics();
    if (promptCubeList && promptCubeList->size() >= 2)
        for (Cube* c : *promptCubeList) c->StartPrompt();
}

void CubeManager::StopPrompt() {
    if (!promptCubeList || promptCubeList->empty()) return;
    for (Cube* c : *promptCubeList) c->StopPrompt();
    promptCubeList.reset();
}

// The census of the level's board: its lines go to the debug log, its largest group is the hint.
void CubeManager::CubeGroupStatistics() {
    const Board& board = GameManager::Instance()->level->value().board;
    const rules::Census census = rules::TakeCensus(board);
    for (const auto& [size, count] : census.SizeCounts()) {
        if (size == 1) {
            MyDebug::Log("单独颜色相同组合数量" + std::to_string(count) + "个");
            continue;
        }
        std::string line = std::to_string(size) + "个颜色相同组合数量" + std::to_string(count) + "个 : ";
        for (const rules::Census::Group& g : census.groups)
            if (g.size == size)
                line += std::string(Cube::ColorTypeName(static_cast<Cube::ColorType>(board.ColorAt(census.cells[g.start])))) + " ";
        MyDebug::Log(line);
    }
    if (census.largest >= 0) promptCubeList = std::make_shared<CubeList>(CubesAt(census.GroupCells(census.largest)));
}

// ---- reset

void CubeManager::Reset() {
    GameManager* gm = GameManager::Instance();
    for (Cube* c : AllCubeList) gm->cubeSpawnPool->Despawn(c->gameObject());
    AllCubeList.clear();
    promptStartTime = 0;
}
