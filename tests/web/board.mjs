// Reading a game's board off the screen (colour indices), to plan a legal
// move for the scripts: the board geometry of the game screen, the cells'
// colours, the side to move from its lit pawn tile.
export const cellSizes = { 5: 70, 6: 58, 7: 50, 8: 43, 9: 38, 10: 35, 11: 31, 12: 29, 13: 26, 14: 25, 15: 23, 16: 21, 17: 20, 18: 19, 19: 18, 20: 17 };

export function geometry(n) {
  const size = cellSizes[n];
  const m = Math.floor((350 - n * size) / 2);
  return { n, size, left: m + 145, top: m + 80 };
}

export function cellCentre(g, row, col) {
  return [g.left + col * g.size + Math.floor(g.size / 2), g.top + row * g.size + Math.floor(g.size / 2)];
}

// The panel button of a side: row 0 is "Tiré", 1..4 the "Bloc" rows.
export function panelRow(side, row) {
  return [side === 1 ? 67 : 570, 105 + 20 * row + (row > 0 ? 4 : 0)];
}

const at = (pixels, x, y) => pixels[y * 640 + x];

// The turn banner stands on the side to move; the other side's area is
// plain grey (7).
function sideToMove(pixels) {
  const lit = [10, 513].map((x0) => {
    let n = 0;
    for (let y = 330; y <= 410; ++y) for (let x = x0; x <= x0 + 114; ++x) if (at(pixels, x, y) !== 7) ++n;
    return n;
  });
  return lit[0] > lit[1] ? 1 : lit[1] > lit[0] ? 2 : 0;
}

// { cells[r][c] = 0 empty, 1 or 2 a side; side: the side to move }.
export function readBoard(pixels, n) {
  const g = geometry(n);
  const tile = [at(pixels, 111, 65), at(pixels, 526, 65)];
  const side = sideToMove(pixels);
  const colours = new Map();
  const raw = [];
  for (let r = 0; r < n; ++r) {
    raw.push([]);
    for (let c = 0; c < n; ++c) {
      const [x, y] = cellCentre(g, r, c);
      const k = at(pixels, x, y);
      raw[r].push(k);
      colours.set(k, (colours.get(k) || 0) + 1);
    }
  }
  const empty = [...colours.entries()].sort((a, b) => b[1] - a[1])[0][0];
  const own = tile[side - 1];
  const cells = raw.map((row) => row.map((k) => (k === empty ? 0 : k === own ? side : 3 - side)));
  return { cells, side, g };
}

// A legal horizontal bar (row 1) for the side to move: the centre empty,
// the three cells on the board, an opponent's cell under or around it.
export function planBar(board) {
  const { cells, side, g } = board;
  const n = g.n;
  for (let r = 0; r < n; ++r) {
    for (let c = 1; c < n - 1; ++c) {
      if (cells[r][c] !== 0) continue;
      let touches = false;
      for (let dr = -1; dr <= 1; ++dr) {
        for (let dc = -2; dc <= 2; ++dc) {
          const rr = r + dr, cc = c + dc;
          if (rr >= 0 && rr < n && cc >= 0 && cc < n && cells[rr][cc] === 3 - side) touches = true;
        }
      }
      if (touches) return { row: r, col: c };
    }
  }
  return null;
}

// The script lines of that move: the row button, then the cell.
export function barClicks(board, move) {
  const [bx, by] = panelRow(board.side, 1);
  const [cx, cy] = cellCentre(board.g, move.row, move.col);
  return `click ${bx} ${by}\nclick ${cx} ${cy}\n`;
}

// The opening of a game of two people on the delivered 10 x 10 board:
// launched at 12:00:05 (the deal reads that second), then a legal bar for
// each side, planned from the headless runner's pictures.  run(text) runs
// a script in a fresh game directory and returns its shots.
export function twoMoves(run) {
  let text = 'key A\nkey N\nclock 2026-01-01 12:00:05\nkey Space\nshot plan-dealt.png raw\n';
  for (let move = 1; move <= 2; ++move) {
    const shots = run(text);
    const board = readBoard(shots[move === 1 ? 'plan-dealt.png' : 'plan-first.png'], 10);
    if (!board.side) throw new Error('no side to move');
    const m = planBar(board);
    if (!m) throw new Error(`no legal move ${move}`);
    text += barClicks(board, m) + (move === 1 ? 'shot plan-first.png raw\n' : '');
  }
  return text.replace(/^shot plan-.*\n/mg, '');
}
