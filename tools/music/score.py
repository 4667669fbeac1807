"""The show's music as a score: chords, drum grids, bass lines, melodies and the
arrangement over 80 patterns (174 BPM, 8 rows a beat, a pattern is two bars).

Grids and lines count in steps: a step is a sixteenth note (2 rows), a pattern is 32 steps.
Run `python3 score.py out.wav` to render; synth.py does the sound.
"""
import sys

SHOW_PATTERNS = 80
RENDER_SECONDS = 225.0     # the show ends at 220.7 s; the last chord rings on past it

# ------------------------------------------------------------------ harmony (F minor)
# Pad voicings; the bass plays the root given separately.
CHORDS = {
    'Fm9':    ('F1',  'F3 Ab3 C4 Eb4 G4'),
    'Dbmaj9': ('Db2', 'F3 Ab3 C4 Db4 Eb4'),
    'Abmaj7': ('Ab1', 'Eb3 G3 Ab3 C4 Eb4'),
    'Eb69':   ('Eb2', 'Eb3 G3 Bb3 C4 F4'),
    'Cm7':    ('C2',  'Eb3 G3 Bb3 C4 G4'),
    'Bbm9':   ('Bb1', 'Db3 F3 Ab3 C4 F4'),
    'C7':     ('C2',  'E3 G3 Bb3 C4 E4'),
}

MAIN = ['Fm9', 'Dbmaj9', 'Abmaj7', 'Eb69']
LIFT = ['Dbmaj9', 'Eb69', 'Cm7', 'Fm9', 'Dbmaj9', 'Eb69', 'Bbm9', 'C7']
DARK = ['Fm9', 'Fm9', 'Dbmaj9', 'C7']

# ------------------------------------------------------------------ drums
# '.' rest, 'o' ghost, 'x' hit, 'X' accent, '1'..'9' velocity. Two bars per line.
DRUMS = {
    'hats_intro': dict(
        hat=   '..x...X...x...X. ..x...X...x.x.X.'),
    'kick_hats': dict(
        kick=  'X.........X..... X.........X.....',
        hat=   '..x...x...x...x. ..x...x...x.x.x.'),
    'two_step': dict(
        kick=  'X.........X..... X.x.......X.....',
        snare= '....X..o....X..o ....X.o.....X...',
        hat=   'x.x.x.x.x.x.x.x. x.x.x.x.x.x.x.x.',
        ohat=  '................ ..............x.'),
    'two_step_fill': dict(
        kick=  'X.........X..... X.x.......X.....',
        snare= '....X..o....X..o ....X..o..X.XoXX',
        hat=   'x.x.x.x.x.x.x.x. x.x.x.x.x.......'),
    'roll': dict(
        kick=  'X.........X..... X.......X.......',
        snare= '4...4...5.5.5.5. 6.6.6.6677778899',
        hat=   'x.x.x.x.x.x.x.x. x.x.x.x.........'),
    'light': dict(
        kick=  'x............... ..........x.....',
        rim=   '....x.......x... ....x.......x...',
        shaker='oxoxoxoxoxoxoxox oxoxoxoxoxoxoxox'),
    'light_build': dict(
        kick=  'x.........x..... x.........x.....',
        rim=   '....x.......x... ....x.......x...',
        hat=   '..x...x...x...x. ..x...x...x...x.',
        shaker='oxoxoxoxoxoxoxox oxoxoxoxoxoxoxox'),
    'half': dict(
        kick=  'X.............x. X.....x.......x.',
        snare= '........X....... ........X.......',
        hat=   'x.o.x.o.x.o.x.o. x.o.x.o.x.o.x.oo',
        ohat=  '......x......... ......x.........'),
    'half_fill': dict(
        kick=  'X.............x. X.....x.........',
        snare= '........X....... ........X.o.XoXX',
        hat=   'x.o.x.o.x.o.x.o. x.o.x.o.........'),
    'full': dict(
        kick=  'X.........X..... X.x.......X...o.',
        snare= '....X..o.o..X..o ....X.o..o..X...',
        hat=   'xoxoxoxoxoxoxoxo xoxoxoxoxoxoxoxo',
        ride=  'x...x...x...x... x...x...x...x...',
        ohat=  '......x......... ......x.......x.'),
    'full_fill': dict(
        kick=  'X.........X..... X.x.......X.....',
        snare= '....X..o.o..X..o ....X..oX.XoXXXX',
        hat=   'xoxoxoxoxoxoxoxo xoxoxoxo........',
        ride=  'x...x...x...x... x...x...........'),
    'outro': dict(
        kick=  'X.........X..... X.........X.....',
        hat=   'x.x.x.x.x.x.x.x. x.x.x.x.x.x.x.x.'),
    'hats_only': dict(
        hat=   'x.x.x.x.x.x.x.x. x.x.x.x.x.x.x.x.',
        shaker='oxoxoxoxoxoxoxox oxoxoxoxoxoxoxox'),
}

# ------------------------------------------------------------------ bass
# R root, O octave up, 5 fifth up, 4 fourth up, b7 minor seventh; '-' rest; /steps.
BASS = {
    'pulse':  'R/4 -/12 R/4 -/4 R/2 -/6',
    'gap':    'R/4 -/12 R/4 -/12',
    'roll':   'R/6 R/4 O/2 R/4 -/2 R/6 5/4 O/4',
    'hold':   'R/12 -/2 R/2 O/4 R/8 b7/4',
    'half':   'R/14 -/2 R/6 O/4 5/6',
    'sub':    'R/32',
}

# ------------------------------------------------------------------ melodies (one line per pattern)
LEAD = {
    'hook_a': 'C5/6 Ab4/2 C5/4 Eb5/6 F5/6 -/8',
    'hook_b': 'Db5/6 C5/2 Db5/4 F5/6 Ab5/6 -/2 G5/2 F5/4',
    'hook_c': 'Eb5/6 C5/2 Eb5/4 G5/6 Ab5/4 G5/2 Eb5/8',
    'hook_d': 'Bb4/6 G4/2 Bb4/4 Eb5/6 G5/4 F5/2 Eb5/4 F5/4',
    'lift_a': 'F5/12 Eb5/4 C5/8 Ab4/8',
    'lift_b': 'G5/12 F5/4 Eb5/8 Bb4/8',
    'lift_c': 'Eb5/12 G5/4 F5/8 Eb5/8',
    'lift_d': 'C5/20 -/4 Ab4/4 C5/4',
    'lift_e': 'F5/12 Ab5/4 Eb5/8 C5/8',
    'lift_f': 'G5/12 Bb5/4 Ab5/8 G5/8',
    'lift_g': 'F5/12 Db5/4 C5/8 Ab4/8',
    'lift_h': 'G4/8 Bb4/8 C5/8 E5/8',
    'dark_a': 'F4/20 -/4 Ab4/4 G4/4',
    'dark_b': 'F4/24 -/8',
    'dark_c': 'Ab4/20 -/4 F4/4 Ab4/4',
    'dark_d': 'G4/16 E4/8 C4/8',
    'end':    'C5/32',
}
HOOK = ['hook_a', 'hook_b', 'hook_c', 'hook_d']
LIFT_LEAD = ['lift_a', 'lift_b', 'lift_c', 'lift_d', 'lift_e', 'lift_f', 'lift_g', 'lift_h']

# Arpeggios: digits index the chord's pad notes (0 lowest), played an octave up.
ARP = {
    'up':     '0.1.2.3.4.3.2.1. 0.1.2.3.4.3.2.1.',
    'roll':   '0.2.4.2.1.3.4.3. 0.2.4.2.1.3.4.2.',
    'sparse': '0...2...4...3... 1...2...4...2...',
}

STABS = {
    'drop':  'x.....x...x..... ......x...x.x...',
    'half':  'x............... x...............',
}

# ------------------------------------------------------------------ arrangement
# Each section covers patterns first..last. A list cycles one entry per pattern from the
# section start; a (from, to) pair ramps across the section. 'master' scales the whole mix.
SECTIONS = [
    dict(name='intro', first=0, last=3, chords=MAIN,
         pad=0.8, pad_cut=(260, 1500), arp='sparse', arp_level=0.5, arp_cut=(600, 2500),
         texture=(0.3, 1.0)),
    dict(name='hats', first=4, last=5, chords=MAIN,
         drums='hats_intro', pad=0.85, pad_cut=(1500, 2200),
         arp='sparse', arp_level=0.6, arp_cut=(2500, 4000), texture=0.8),
    dict(name='kick', first=6, last=7, chords=['Abmaj7', 'Eb69'],
         drums='kick_hats', drum_cut=(9000, 18000), pad=0.85, pad_cut=(2200, 2800),
         arp='up', arp_level=0.55, arp_cut=(4000, 5000), texture=0.6),
    dict(name='bass in', first=8, last=9, chords=MAIN[:2],
         drums='two_step', bass=['pulse'], bass_cut=(180, 320), bass_level=0.8,
         pad=0.75, pad_cut=(2500, 2800), arp='up', arp_level=0.55),
    dict(name='build', first=10, last=11, chords=['Abmaj7', 'C7'],
         drums=['two_step', 'roll'], bass=['pulse', 'gap'], bass_cut=(320, 600), bass_level=0.85,
         pad=0.75, pad_cut=(2800, 4000), arp='roll', arp_level=0.5, lead=['lift_b', 'lift_h'],
         lead_level=0.45),
    dict(name='drop one', first=12, last=15, chords=MAIN,
         drums=['two_step', 'two_step', 'two_step', 'two_step_fill'], bass='roll',
         bass_cut=(500, 900), bass_lfo=1.0, pad=0.45, pad_cut=3500, stab='drop', master=0.9),
    dict(name='drop one hook', first=16, last=23, chords=MAIN,
         drums=['two_step', 'two_step', 'two_step', 'two_step_fill'], bass=['roll', 'roll', 'hold', 'roll'],
         bass_cut=(700, 1100), bass_lfo=1.0, pad=0.5, pad_cut=4000, stab='drop', master=0.9,
         lead=HOOK, lead_level=0.8),
    dict(name='breakdown', first=24, last=27, chords=LIFT[:4],
         drums='light', drum_cut=(5000, 12000), bass='sub', bass_level=0.6, pad=1.0, pad_cut=(1200, 3500),
         arp='up', arp_level=0.55, texture=0.5),
    dict(name='breakdown lead', first=28, last=33, chords=LIFT[4:] + LIFT[:2],
         drums='light', bass='sub', bass_level=0.6, pad=1.0, pad_cut=(3500, 5000),
         arp='roll', arp_level=0.5, lead=LIFT_LEAD[4:] + LIFT_LEAD[:2], lead_level=0.75),
    dict(name='breakdown build', first=34, last=35, chords=['Bbm9', 'C7'],
         drums=['light_build', 'roll'], bass=['sub', 'gap'], bass_level=0.7, pad=1.0, pad_cut=(5000, 6000),
         arp='roll', arp_level=0.55, lead=['lift_g', 'lift_h'], lead_level=0.75),
    dict(name='drop two', first=36, last=47, chords=MAIN,
         drums=['two_step', 'two_step', 'two_step', 'two_step_fill'], bass=['roll', 'hold'],
         bass_cut=(800, 1300), bass_lfo=2.0, pad=0.55, pad_cut=4500, stab='drop', master=0.93,
         lead=HOOK, lead_level=0.85, arp='roll', arp_level=0.3),
    dict(name='half time', first=48, last=55, chords=DARK,
         drums=['half', 'half', 'half', 'half_fill'], bass='half', bass_cut=(400, 900),
         bass_lfo=4.0, bass_drive=2.2, pad=0.6, pad_cut=(1200, 2200), stab='half', master=0.95,
         lead=['dark_a', 'dark_b', 'dark_c', 'dark_d'], lead_level=0.55),
    dict(name='half time build', first=56, last=57, chords=['Dbmaj9', 'C7'],
         drums=['half', 'roll'], bass=['half', 'gap'], bass_cut=(900, 1400), bass_lfo=4.0,
         bass_drive=2.2, pad=0.7, pad_cut=(2200, 5000), lead=['lift_g', 'lift_h'], lead_level=0.6),
    dict(name='final drop', first=58, last=69, chords=MAIN,
         drums=['full', 'full', 'full', 'full_fill'], bass=['roll', 'roll', 'hold', 'roll'],
         bass_cut=(1000, 1600), bass_lfo=2.0, pad=0.65, pad_cut=6000, stab='drop',
         lead=HOOK, lead_level=0.9, lead_octave=True, arp='roll', arp_level=0.35),
    dict(name='outro', first=70, last=71, chords=MAIN[:2],
         drums='outro', bass='roll', bass_cut=(1000, 500), bass_lfo=1.0, pad=0.7, pad_cut=5000, master=0.85,
         arp='roll', arp_level=0.5),
    dict(name='outro hats', first=72, last=75, chords=MAIN,
         drums=['outro', 'outro', 'hats_only', 'hats_only'], drum_cut=(12000, 3000),
         pad=0.85, pad_cut=(5000, 3000), arp='up', arp_level=0.55),
    dict(name='outro pads', first=76, last=77, chords=MAIN[:2],
         pad=0.9, pad_cut=(3000, 2000), arp='sparse', arp_level=0.5, lead=['lift_a', 'lift_g'],
         lead_level=0.45, texture=0.6),
    dict(name='end', first=78, last=79, chords=['Fm9', 'Fm9'],
         pad=1.0, pad_cut=(2000, 1400), bass=['sub', 'sub'], bass_level=0.6, lead=['end', 'end'], lead_level=0.35,
         texture=0.7, hold_last=True),
]

# One-off sounds: (kind, pattern, length in patterns). Risers end where a drop starts.
FX = [
    ('swell', 2, 2),
    ('riser', 10, 2), ('impact', 12, 0), ('crash', 12, 0), ('crash', 16, 0), ('crash', 20, 0),
    ('downlifter', 24, 1), ('crash', 24, 0),
    ('riser', 34, 2), ('impact', 36, 0), ('crash', 36, 0), ('crash', 40, 0), ('crash', 44, 0),
    ('impact', 48, 0), ('crash', 48, 0), ('crash', 52, 0),
    ('riser', 56, 2), ('impact', 58, 0), ('crash', 58, 0), ('crash', 62, 0), ('crash', 66, 0),
    ('crash', 70, 0), ('downlifter', 72, 1), ('impact', 78, 0),
]


def check():
    """Validates the score: every line and grid fills whole patterns, every name used by a
    section exists, and the sections cover patterns 0..79 once, in order."""
    import synth
    for line in list(BASS.values()) + list(LEAD.values()):
        synth.parse_line(line)
    for grids in list(DRUMS.values()) + [dict(s=g) for g in list(ARP.values()) + list(STABS.values())]:
        for grid in grids.values():
            synth.parse_grid(grid)
    tables = dict(chords=CHORDS, drums=DRUMS, bass=BASS, lead=LEAD, arp=ARP, stab=STABS)
    seen = []
    for s in SECTIONS:
        seen.extend(range(s['first'], s['last'] + 1))
        for key, table in tables.items():
            names = s.get(key, [])
            for name in names if isinstance(names, list) else [names]:
                assert name in table, '%s: unknown %s %r' % (s['name'], key, name)
    assert seen == list(range(SHOW_PATTERNS)), 'sections must cover patterns 0..79 in order'


if __name__ == '__main__':
    import synth
    check()
    out = sys.argv[1] if len(sys.argv) > 1 else 'music.wav'
    synth.render_to(sys.modules[__name__], out)
