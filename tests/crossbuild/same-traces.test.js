// The desktop program and the browser build's headless runner (compiled with
// emscripten, run by node) play the same runs and must write the same trace,
// frame by frame and byte by byte, and leave the same save behind: a run
// recorded in one build plays back the same in the other only if the two
// compilers' float results in the simulation agree to the last bit. A
// difference names the run, the first frame and the first key that part.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFile } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '../..');
const desktop = process.env.SWIPERUN_DESKTOP || path.join(root, 'build/swiperun');
const browser = process.env.SWIPERUN_NODE || path.join(root, 'build-web/swiperun_node.js');
const assets = path.join(root, 'assets');

// Save files as a player has them: a fresh one, and one with every stage open
// and records to beat.
const fresh = null;
const everyStageOpen = {
  DataVersion: 1, Easy1: 1200, Easy2: 1000, Easy3: 800, Normal1: 4000, Normal2: 3000, Normal3: 2000,
  Hard1: 6000, Hard2: 5000, Hard3: 4000, Infinite1: 18000, Infinite2: 14000, Infinite3: 10000,
  Infinite2_1: 18000, Infinite2_2: 14000, Infinite2_3: 10000, Unlock: 4,
};

// Every mode, each with mistakes enough to lose lives (a timed stage to its
// last life and back to the title, an endless one on to its result), at both
// speeds and one at a slow device's frame time; the tutorial and a stage
// played to their goals, so the saves hold an unlock and records; and scripts
// that use every kind of input.
const autoplay = (mode, extra) => ['--autoplay', '--mode', mode, ...extra];
const runs = [
  { name: 'tutorial', save: fresh, frames: 4000, args: autoplay('tutorial', ['--mistakes', '0.3']) },
  { name: 'easy', save: everyStageOpen, frames: 5000, args: autoplay('easy', ['--mistakes', '0.3']) },
  { name: 'normal boost', save: everyStageOpen, frames: 4000, args: autoplay('normal', ['--mistakes', '0.3', '--boost']) },
  { name: 'hard', save: everyStageOpen, frames: 6000, args: autoplay('hard', ['--mistakes', '0.3']) },
  { name: 'infinite', save: everyStageOpen, frames: 5000, args: autoplay('infinite', ['--mistakes', '0.2']) },
  { name: 'infinite2 boost', save: everyStageOpen, frames: 5000, args: autoplay('infinite2', ['--mistakes', '0.2', '--boost']) },
  { name: 'daily', save: everyStageOpen, frames: 5000, args: autoplay('daily', ['--mistakes', '0.2', '--date', '2026-12-24']) },
  { name: 'hard at 30 frames a second', save: everyStageOpen, frames: 3000, args: ['--dt', '0.0333333', ...autoplay('hard', ['--mistakes', '0.3'])] },
  { name: 'tutorial to its end', save: fresh, frames: 7400, args: autoplay('tutorial', []) },
  { name: 'easy boost to the goal', save: everyStageOpen, frames: 4700, args: autoplay('easy', ['--boost']) },
  { name: 'every script command', save: fresh, args: ['--script', path.join(root, 'tests/fuzz/seeds/script/all-commands.script')] },
  ...fs.readdirSync(path.join(__dirname, 'scripts')).filter((f) => f.endsWith('.script')).sort().map((f) => (
    { name: `script ${f}`, save: everyStageOpen, args: ['--script', path.join(__dirname, 'scripts', f)] })),
];

function play(program, run, dir) {
  const save = path.join(dir, 'save');
  fs.mkdirSync(save);
  if (run.save) fs.writeFileSync(path.join(save, 'settings.json'), JSON.stringify(run.save));
  const trace = path.join(dir, 'trace.jsonl');
  const args = ['--headless', '--seed', String(run.seed ?? 20240611), '--assets', assets, '--save-dir', save,
    '--trace', trace, ...(run.frames ? ['--frames', String(run.frames)] : []), ...run.args];
  const settings = path.join(save, 'settings.json');
  return runProgram(program, args, trace).then((result) => (
    { ...result, save: fs.existsSync(settings) ? fs.readFileSync(settings, 'utf8') : null }));
}

// Either build with its arguments (node runs the browser one); its exit code,
// standard error and the trace's lines.
function runProgram(program, args, trace) {
  const [file, argv] = program.endsWith('.js') ? [process.execPath, [program, ...args]] : [program, args];
  return new Promise((resolve) => {
    execFile(file, argv, { maxBuffer: 64 << 20 }, (error, stdout, stderr) => resolve({
      code: error ? error.code : 0, stderr,
      lines: fs.existsSync(trace) ? fs.readFileSync(trace, 'utf8').split('\n') : [],
    }));
  });
}

// The path of the first value that differs between two parsed frames.
function firstDifference(a, b, where = '') {
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null || Array.isArray(a) !== Array.isArray(b))
    return Object.is(a, b) ? null : where;
  const keys = [...new Set([...Object.keys(a), ...Object.keys(b)])];
  for (const key of keys) {
    const inner = Array.isArray(a) ? `${where}[${key}]` : where ? `${where}.${key}` : key;
    if (!(key in a) || !(key in b)) return inner;
    const found = firstDifference(a[key], b[key], inner);
    if (found !== null) return found;
  }
  return null;
}

function valueAt(frame, where) {
  return where.split(/\.|(?=\[)/).reduce((v, part) => (v === undefined || v === null ? v
    : v[part.startsWith('[') ? Number(part.slice(1, -1)) : part]), frame);
}

function describeParting(d, b) {
  const count = Math.max(d.lines.length, b.lines.length);
  for (let i = 0; i < count; ++i) {
    if (d.lines[i] === b.lines[i]) continue;
    if (d.lines[i] === undefined || b.lines[i] === undefined)
      return `the ${d.lines[i] === undefined ? 'desktop' : 'browser'} trace ends at frame ${i}`;
    const [df, bf] = [JSON.parse(d.lines[i]), JSON.parse(b.lines[i])];
    const where = firstDifference(df, bf) ?? '(the same values, written differently)';
    const show = (f) => JSON.stringify(valueAt(f, where))?.slice(0, 300);
    return `frame ${i} parts at ${where}: desktop ${show(df)}, browser ${show(bf)}`;
  }
  return null;
}

const missing = [desktop, browser].filter((f) => !fs.existsSync(f));

for (const run of runs) {
  test(run.name, { skip: missing.length ? `missing ${missing.join(', ')} (make test-crossbuild builds them)` : false },
    async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'swiperun-crossbuild-'));
      try {
        fs.mkdirSync(path.join(dir, 'desktop'));
        fs.mkdirSync(path.join(dir, 'browser'));
        const [d, b] = await Promise.all([play(desktop, run, path.join(dir, 'desktop')),
          play(browser, run, path.join(dir, 'browser'))]);
        assert.equal(d.code, 0, `desktop run failed: ${d.stderr}`);
        assert.equal(b.code, 0, `browser run failed: ${b.stderr}`);
        assert.ok(d.lines.length > 100, `desktop trace has only ${d.lines.length} lines`);
        const parting = describeParting(d, b);
        assert.equal(parting, null, `${run.name}: ${parting}`);
        assert.equal(b.save, d.save, 'the save files differ');
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
}

// A replay one build recorded plays back in the other to the same trace: a run
// with lost lives to its result, recorded by each build in turn.
function playReplay(program, file, dir) {
  const trace = path.join(dir, 'replay-trace.jsonl');
  return runProgram(program, ['--headless', '--assets', assets, '--replay', file, '--trace', trace], trace);
}

for (const [recorder, name] of [[desktop, 'desktop'], [browser, 'browser']]) {
  test(`a replay recorded by the ${name} build plays the same in both`,
    { skip: missing.length ? `missing ${missing.join(', ')} (make test-crossbuild builds them)` : false }, async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'swiperun-crossbuild-replay-'));
      try {
        const run = { save: everyStageOpen, frames: 9000, args: autoplay('infinite', ['--mistakes', '0.3']) };
        const recorded = await play(recorder, run, dir);
        assert.equal(recorded.code, 0, `recording failed: ${recorded.stderr}`);
        const file = path.join(dir, 'save', 'replays', 'infinite-last.replay');
        assert.ok(fs.existsSync(file), 'no replay was kept');
        fs.mkdirSync(path.join(dir, 'desktop'));
        fs.mkdirSync(path.join(dir, 'browser'));
        const [d, b] = await Promise.all([playReplay(desktop, file, path.join(dir, 'desktop')),
          playReplay(browser, file, path.join(dir, 'browser'))]);
        assert.equal(d.code, 0, `desktop replay failed: ${d.stderr}`);
        assert.equal(b.code, 0, `browser replay failed: ${b.stderr}`);
        assert.ok(d.lines.some((l) => l.includes('"scene":"RESULT"')), 'the replay reaches the result');
        const parting = describeParting(d, b);
        assert.equal(parting, null, `replay by the ${name} build: ${parting}`);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
}
