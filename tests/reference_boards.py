#!/usr/bin/python3
"""A second, independent reading of the board rules, to check dravenor's board figures against.

Reads a folder of LIN files the way the written rules describe them (IMP pairs events, and with
--teams team matches in the vugraph layout), builds a record for every board counted for the
player, and from the records the board export, the hands behind every opening-table row and
every auction-tree row, the biggest swings and the breakdowns. It then compares them with what
dravenor wrote for the same folder: every CSV row as text, the JSON report's hand facts, swings
and breakdowns (with the row and node counts and IMPs that place them), and, when given, reads
the PBN export back and checks that it describes the same boards.

Usage:
  reference_boards.py --lin-dir DIR --player NAME [--partner NAME] [--opponent NAME]...
                      [--teams] --json R.json --csv B.csv [--pbn B.pbn]

Files the JSON report lists as skipped (--skip-bad) are left out here too. Exit status: 0 when
everything agrees, 1 when something differs (the first differences are printed), 2 for a usage
error, 77 when the comparison cannot run here.

Standard library only; run with /usr/bin/python3.
"""

import argparse
import json
import math
import os
import re
import struct
import sys
from fractions import Fraction

if sys.version_info < (3, 8):
    sys.exit(77)

SEATS = 'NESW'  # seat numbers: North 0, East 1, South 2, West 3
SUITS = 'SHDC'
RANKS = 'AKQJT98765432'
HCP = {'A': 4, 'K': 3, 'Q': 2, 'J': 1}
STRAIN_OFFSET = {ord('C'): 0, ord('D'): 1, ord('H'): 2, ord('S'): 3, ord('N'): 4}
DEALER_DIGIT = {ord('1'): 2, ord('2'): 3, ord('3'): 0, ord('4'): 1}
COLUMNS = ['file', 'board', 'room', 'dealer', 'vulnerable', 'north', 'east', 'south', 'west',
           'player_seat', 'deal', 'auction', 'contract', 'declarer', 'tricks', 'score_ns', 'imps',
           'lead', 'hcp_player', 'hcp_partner', 'hcp_lho', 'hcp_rho', 'other_contract',
           'other_declarer', 'other_tricks', 'other_score_ns']
NUMBER_COLUMNS = {'board', 'tricks', 'score_ns', 'imps', 'hcp_player', 'hcp_partner', 'hcp_lho',
                  'hcp_rho', 'other_tricks', 'other_score_ns'}
IMP_SCALE = [20, 50, 90, 130, 170, 220, 270, 320, 370, 430, 500, 600, 750, 900, 1100, 1300, 1500,
             1750, 2000, 2250, 2500, 3000, 3500, 4000]


class Broken(Exception):
    """A file the rules call broken: dravenor fails on it (or skips it with --skip-bad)."""


# ---------------------------------------------------------------------------------------------
# 32-bit floats

def f32(x):
    """x rounded to the nearest 32-bit float (infinite past the range)."""
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def f32_bits(v):
    return struct.unpack('<I', struct.pack('<f', v))[0]


def f32_from_bits(b):
    return struct.unpack('<f', struct.pack('<I', b))[0]


def shortest_f32(v):
    """The text std::to_chars gives a float: the fewest significant digits that read back as
    the same float (the nearest of them), in fixed notation unless the exponent form is shorter;
    a fixed integer past the digits is written with its exact digits."""
    if math.isnan(v):
        return 'nan'
    if math.isinf(v):
        return '-inf' if v < 0 else 'inf'
    if v == 0:
        return '-0' if math.copysign(1.0, v) < 0 else '0'
    sign = '-' if v < 0 else ''
    a = abs(v)
    b = f32_bits(a)
    exact = Fraction(a)
    below = Fraction(f32_from_bits(b - 1)) if b > 0 else Fraction(0)
    above = Fraction(f32_from_bits(b + 1)) if b < 0x7f7fffff else 2 * exact - below
    lo, hi = (exact + below) / 2, (exact + above) / 2
    even = (b & 1) == 0

    def reads_back(q):
        return (lo <= q <= hi) if even else (lo < q < hi)

    digits, point = None, 0
    for precision in range(1, 10):
        mantissa, exponent = ('%.*e' % (precision - 1, a)).split('e')
        m = int(mantissa.replace('.', ''))
        e = int(exponent) - (precision - 1)
        best = None
        for c in (m - 1, m, m + 1):
            if c <= 0:
                continue
            q = Fraction(c) * Fraction(10) ** e
            if reads_back(q):
                d = abs(q - exact)
                if best is None or d < best[0] or (d == best[0] and c % 2 == 0):
                    best = (d, c)
        if best:
            text = str(best[1])
            point = e + len(text) - 1
            digits = text.rstrip('0')
            break
    sci = (digits[0] + ('.' + digits[1:] if len(digits) > 1 else '') + 'e' +
           ('-' if point < 0 else '+') + '%02d' % abs(point))
    if point >= len(digits) - 1:
        fixed = str(int(exact))
    elif point >= 0:
        fixed = digits[:point + 1] + '.' + digits[point + 1:]
    else:
        fixed = '0.' + '0' * (-point - 1) + digits
    return sign + (fixed if len(fixed) <= len(sci) else sci)


def same_f32(json_value, mine):
    """A JSON IMP figure against the reference's float: null stands for a sum past the range."""
    if json_value is None:
        return math.isinf(mine) or math.isnan(mine)
    if isinstance(json_value, bool) or not isinstance(json_value, (int, float)):
        return False
    if math.isinf(mine) or math.isnan(mine):
        return False
    return f32_bits(f32(float(json_value))) == f32_bits(mine)


# ---------------------------------------------------------------------------------------------
# Texts

def text(raw):
    """Bytes from a file as the reports give them: UTF-8 when valid, else Latin-1 byte by byte."""
    try:
        return raw.decode('utf-8')
    except UnicodeDecodeError:
        return raw.decode('latin-1')


def split_fields(raw, sep):
    """The pieces between runs of separators, empty pieces dropped."""
    return [piece for piece in raw.split(sep) if piece]


_INT = re.compile(rb'[ \t\n\v\f\r]*([+-]?[0-9]+)')
_FLOAT = re.compile(rb'[ \t\n\v\f\r]*([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)')


def parse_int(raw):
    """The number a field begins with (blanks, a sign, digits); 0 when there is none."""
    m = _INT.match(raw)
    return int(m.group(1)) if m else 0


def parse_score(raw):
    """A score field as a decimal floating-point number read from its beginning, as a 32-bit
    float; 0 when it does not begin with a number."""
    m = _FLOAT.match(raw)
    if not m:
        low = raw.lstrip(b' \t\n\v\f\r').lower()
        for word, value in ((b'+inf', math.inf), (b'-inf', -math.inf), (b'inf', math.inf),
                            (b'+nan', math.nan), (b'-nan', math.nan), (b'nan', math.nan)):
            if low.startswith(word):
                return f32(value)
        return 0.0
    return f32(float(m.group(1)))


# ---------------------------------------------------------------------------------------------
# Calls, results, seats

class Bid:
    """One call: kind 'bid', 'p', 'd' or 'r'; a level and the strain byte as read for a bid."""
    __slots__ = ('kind', 'level', 'strain', 'alert', 'explanation')

    def __init__(self, kind, level=0, strain=ord('X'), alert=False):
        self.kind, self.level, self.strain, self.alert = kind, level, strain, alert
        self.explanation = None

    def key(self):
        return (self.kind, self.level, self.strain)


def parse_bid(token, capitals):
    """An `mb` value. `capitals`: P, D and R read as p, d and r (team matches)."""
    if not token:
        raise Broken('unknown bid')
    c = token[0]
    if capitals and c in b'PDR':
        c = c + 32
    if ord('1') <= c <= ord('7'):
        bid = Bid('bid', c - ord('0'), token[1] if len(token) > 1 else 0)
        used = 2
    elif c == ord('p'):
        bid, used = Bid('p'), 1
    elif c == ord('d'):
        bid, used = Bid('d'), 1
    elif c == ord('r'):
        bid, used = Bid('r'), 1
    else:
        raise Broken('unknown bid')
    if len(token) > used:
        if token[used] != ord('!'):
            raise Broken("Bix[index] != '!'")
        bid.alert = True
    return bid


def to_index(bid):
    if bid.kind == 'p':
        return 35
    if bid.kind == 'd':
        return 36
    if bid.kind == 'r':
        return 37
    return (bid.level - 1) * 5 + STRAIN_OFFSET.get(bid.strain, 0)


def call_name(index):
    if index < 35:
        return '%d%s' % (index // 5 + 1, 'CDHSN'[index % 5])
    return ['P', 'X', 'XX'][index - 35]


def bid_from_index(index):
    if index < 35:
        return Bid('bid', index // 5 + 1, ord('CDHSN'[index % 5]))
    return Bid(['p', 'd', 'r'][index - 35])


class Result:
    """A board result token: passed out, or level, strain, declarer, doubling and result."""

    def __init__(self, token):
        self.passed = token[:1] == b'P'
        self.level, self.strain, self.declarer, self.doubled, self.result = 0, 0, 0, 0, 0
        if self.passed:
            return
        if len(token) < 3:
            raise Broken('problem contract')
        self.level = token[0] - ord('0')
        self.strain, self.declarer = token[1], token[2]
        pos = 3
        if token[3:4] == b'x' and token[4:5] == b'x':
            self.doubled, pos = 2, 5
        elif token[3:4] == b'x':
            self.doubled, pos = 1, 4
        c = token[pos:pos + 1]
        if c == b'+':
            self.result = parse_int(token[pos + 1:pos + 5])
        elif c == b'-':
            self.result = -parse_int(token[pos + 1:pos + 5])
        elif c == b'=':
            self.result = 0
        else:
            raise Broken('problem contract')

    def real(self):
        return (not self.passed and 1 <= self.level <= 7 and self.strain in b'CDHSN' and
                self.declarer in b'NESW')

    def declarer_seat(self):
        return SEATS.index(chr(self.declarer))

    def tricks(self):
        """Tricks taken by the declarer, None when out of 0..13 or not a real contract."""
        if not self.real():
            return None
        t = 6 + self.level + self.result
        return t if 0 <= t <= 13 else None

    def contract_text(self):
        if self.passed:
            return 'Pass'
        if not self.real():
            return None
        return '%d%s%s' % (self.level, chr(self.strain), ['', 'X', 'XX'][self.doubled])

    def declarer_text(self):
        return chr(self.declarer) if self.real() else None

    def score_ns(self, vulnerable):
        """North-South's duplicate score with `vulnerable` (None NS EW All); None when the
        board has no score (no real contract, or tricks out of range)."""
        if self.passed:
            return 0
        tricks = self.tricks()
        if tricks is None:
            return None
        seat = self.declarer_seat()
        ns = seat in (0, 2)
        vul = vulnerable == 'All' or (vulnerable == 'NS' and ns) or (vulnerable == 'EW' and not ns)
        level, strain, doubled = self.level, chr(self.strain), self.doubled
        need = 6 + level
        if tricks >= need:
            per_trick = 20 if strain in 'CD' else 30
            contract_points = (per_trick * level + (10 if strain == 'N' else 0)) * (1, 2, 4)[doubled]
            score = contract_points
            score += (500 if vul else 300) if contract_points >= 100 else 50
            if level == 6:
                score += 750 if vul else 500
            elif level == 7:
                score += 1500 if vul else 1000
            score += (0, 50, 100)[doubled]
            over = tricks - need
            if doubled == 0:
                score += over * per_trick
            else:
                score += over * (200 if vul else 100) * doubled
        else:
            down = need - tricks
            if doubled == 0:
                score = -(100 if vul else 50) * down
            else:
                if vul:
                    penalty = 200 + 300 * (down - 1)
                else:
                    penalty = 100 + 200 * min(down - 1, 2) + 300 * max(down - 3, 0)
                score = -penalty * doubled
        return score if ns else -score


def imps_of(difference):
    n = sum(1 for step in IMP_SCALE if abs(difference) >= step)
    return n if difference >= 0 else -n


def find_player_seat(names, player, partner, opponents):
    """names indexed by seat; 4 when the player is not there or the others do not sit right."""
    for i in range(4):
        if names[i] == player:
            break
    else:
        return 4
    if partner and names[(i + 2) % 4] != partner:
        return 4
    for opponent in opponents:
        if opponent and opponent not in (names[(i + 1) % 4], names[(i + 3) % 4]):
            return 4
    return i


VULNERABILITY = {}
for _c in b'oO0-':
    VULNERABILITY[_c] = 'None'
for _c in b'nN':
    VULNERABILITY[_c] = 'NS'
for _c in b'eE':
    VULNERABILITY[_c] = 'EW'
for _c in b'bB':
    VULNERABILITY[_c] = 'All'


def vulnerability_of(sv):
    """The PBN word for an `sv` value (its first character); None for anything unknown."""
    return VULNERABILITY.get(sv[0], 'None') if sv else 'None'


# ---------------------------------------------------------------------------------------------
# Deals

FULL_DECK = frozenset(s + r for s in SUITS for r in RANKS)


def parse_hand(raw):
    """A hand as `md` writes it: suit letters each followed by ranks, either case. A list of
    cards ("SA", ...), or None when the text is no hand."""
    cards, suit = [], None
    for c in raw.decode('latin-1').upper():
        if c in SUITS:
            suit = c
        elif c in RANKS and suit is not None:
            cards.append(suit + c)
        else:
            return None
    return cards


def parse_deal(md_value):
    """The four hands by seat from an `md` value (dealer digit first, then South, West, North,
    East), or None when they are not 52 different cards, 13 each."""
    items = md_value[1:].split(b',')
    if len(items) == 5 and items[4] == b'':
        items = items[:4]
    if len(items) == 3:
        items.append(b'')
    if len(items) != 4:
        return None
    hands = []
    for item in items[:3]:
        cards = parse_hand(item)
        if cards is None:
            return None
        hands.append(cards)
    if items[3] == b'':
        given = set(c for h in hands for c in h)
        hands.append(sorted(FULL_DECK - given))
    else:
        cards = parse_hand(items[3])
        if cards is None:
            return None
        hands.append(cards)
    if any(len(h) != 13 for h in hands) or len(set(c for h in hands for c in h)) != 52:
        return None
    south, west, north, east = hands
    return [frozenset(north), frozenset(east), frozenset(south), frozenset(west)]


def hcp(hand):
    return sum(HCP.get(card[1], 0) for card in hand)


def lengths(hand):
    return [sum(1 for card in hand if card[0] == s) for s in SUITS]


def balanced(hand):
    return sorted(lengths(hand), reverse=True) in ([4, 3, 3, 3], [4, 4, 3, 2], [5, 3, 3, 2])


def hand_text(hand):
    return '.'.join(''.join(r for r in RANKS if s + r in hand) for s in SUITS)


# ---------------------------------------------------------------------------------------------
# Board records

class Record:
    """One counted board, as read from its file."""

    def __init__(self):
        self.file = b''
        self.event = b''
        self.board = b''  # the digits of the qx id after its first letter
        self.room = ''
        self.dealer = None  # a seat, or None
        self.vulnerable = 'None'
        self.names = [b''] * 4  # by seat
        self.seat = 4
        self.hands = None  # by seat, None when the deal is not valid
        self.auction = []
        self.result = None  # a Result
        self.ns_imps = 0.0
        self.imps = 0.0  # the player's side's, a 32-bit float
        self.lead = b''
        self.cards = []  # every `pc` value, in order
        self.other = None  # team matches: (Result, its North-South score)

    def sign(self):
        return 1 if self.seat % 2 == 0 else -1

    def declaring(self):
        """'declaring', 'defending', 'passed_out', or None when there is no real contract."""
        if self.result.passed:
            return 'passed_out'
        if not self.result.real():
            return None
        role = (self.result.declarer_seat() - self.seat) % 4
        return 'declaring' if role in (0, 2) else 'defending'

    def summary_side(self):
        """The side as the summary counts a board: by the declarer letter of its result (N, E, S
        or W), whether or not the result names a real contract; passed out apart."""
        if self.result.passed:
            return 'passed_out'
        if self.result.declarer not in b'NESW':
            return None
        role = (self.result.declarer_seat() - self.seat) % 4
        return 'declaring' if role in (0, 2) else 'defending'

    def score_ns(self):
        return self.result.score_ns(self.vulnerable)

    def fields(self):
        """The export's 26 columns: texts, ints and floats, None for an empty field."""
        r = self.result
        hands = self.hands
        seat = self.seat
        board = int(self.board) if self.board else None
        other_contract = other_declarer = other_tricks = other_score = None
        if self.other is not None:
            o, o_score = self.other
            other_contract, other_declarer = o.contract_text(), o.declarer_text()
            other_tricks, other_score = o.tricks(), o_score
        values = {
            'file': text(self.file),
            'board': board,
            'room': self.room or None,
            'dealer': SEATS[self.dealer] if self.dealer is not None else None,
            'vulnerable': self.vulnerable,
            'north': text(self.names[0]),
            'east': text(self.names[1]),
            'south': text(self.names[2]),
            'west': text(self.names[3]),
            'player_seat': SEATS[seat],
            'deal': ('N:' + ' '.join(hand_text(hands[s]) for s in range(4))) if hands else None,
            'auction': ' '.join(call_name(to_index(b)) + ('!' if b.alert else '')
                                for b in self.auction),
            'contract': r.contract_text(),
            'declarer': r.declarer_text(),
            'tricks': r.tricks(),
            'score_ns': self.score_ns(),
            'imps': self.imps + 0.0,  # a board of no IMPs is 0, never -0
            'lead': text(self.lead.upper()) if self.lead else None,
            'hcp_player': hcp(hands[seat]) if hands else None,
            'hcp_partner': hcp(hands[(seat + 2) % 4]) if hands else None,
            'hcp_lho': hcp(hands[(seat + 1) % 4]) if hands else None,
            'hcp_rho': hcp(hands[(seat + 3) % 4]) if hands else None,
            'other_contract': other_contract,
            'other_declarer': other_declarer,
            'other_tricks': other_tricks,
            'other_score_ns': other_score,
        }
        return values

    def csv_values(self):
        values = self.fields()
        out = []
        for column in COLUMNS:
            v = values[column]
            if v is None:
                out.append('')
            elif column == 'board':
                out.append(text(self.board))
            elif column == 'imps':
                # A score past the float range has no decimal form: empty, as the JSON's null.
                out.append(shortest_f32(v) if math.isfinite(v) else '')
            else:
                out.append(str(v))
        return out

    def json_board(self):
        values = self.fields()
        return {c: (values[c] if values[c] != '' else None) for c in COLUMNS}


class Options:
    def __init__(self, player, partner, opponents, teams):
        self.player, self.partner, self.opponents, self.teams = player, partner, opponents, teams


def read_lines(data):
    """The lines of a file, each without its line end (LF, or CR LF)."""
    return [line[:-1] if line.endswith(b'\r') else line for line in data.split(b'\n')]


def read_pairs(name, data, options, records):
    """An IMP pairs event (one line per board). Returns the kind: 'imp_pairs' or 'other'."""
    num_boards, boards, k, event = 0, [], 0, b''
    # Every line is read, the last one too when no line feed ends it.
    for line in read_lines(data):
        f = split_fields(line, b'|')
        if not f:
            continue
        tag = f[0]
        value = f[1] if len(f) > 1 else b''
        if tag == b'vg':
            items = split_fields(value, b',')
            if len(items) < 5:
                raise Broken('vg item size too small for ' + text(name))
            if items[1] != b'IMP Pairs':
                return 'other'
            if parse_int(items[3]) != 1:
                raise Broken('starting board number not 1 for ' + text(name))
            num_boards, event = parse_int(items[4]), items[0]
        elif tag == b'rs':
            items = split_fields(value, b',')
            if len(items) != num_boards:
                raise Broken('rs size %d num_boards=%d' % (len(items), num_boards))
            for token in items:
                rec = Record()
                rec.result = Result(token)
                boards.append(rec)
        elif tag == b'mp':
            items = value.split(b',')
            if len(items) != 2 * num_boards:
                raise Broken('rs size %d 2*num_boards=%d' % (len(items), 2 * num_boards))
            for h in range(min(num_boards, len(boards))):
                a, b = items[2 * h], items[2 * h + 1]
                if a:
                    imps = 0.0 if a == b'--' else parse_score(a)
                elif b:
                    imps = -parse_score(b)
                else:
                    imps = 0.0
                boards[h].ns_imps = imps
        elif tag == b'qx':
            if k < len(boards):
                read_pairs_board(boards[k], f, options)
            k += 1
    if num_boards == 0 and not boards:
        return 'imp_pairs'
    for rec in boards[:num_boards]:
        if rec.seat == 4:
            continue
        rec.file, rec.event = name, event
        rec.imps = f32(rec.ns_imps * rec.sign())
        records.append(rec)
    return 'imp_pairs'


def read_pairs_board(rec, f, options):
    """The fields of a board line, by position: id, names, deal, vulnerability, calls."""
    def field(i):
        return f[i] if i < len(f) else b''
    qx = field(1)
    rec.board = re.match(rb'[0-9]*', qx[1:]).group(0)
    given = field(3).split(b',') + [b''] * 4
    south, west, north, east = given[:4]
    rec.names = [north, east, south, west]
    rec.seat = find_player_seat(rec.names, options.player, options.partner, options.opponents)
    md = field(6)
    if md and md[0] in DEALER_DIGIT:
        rec.dealer = DEALER_DIGIT[md[0]]
    rec.hands = parse_deal(md) if md else None
    rec.vulnerable = vulnerability_of(field(11))
    i = 12
    while i < len(f):
        if f[i] == b'mb' and i + 1 < len(f):
            rec.auction.append(parse_bid(f[i + 1], False))
            i += 2
            continue
        if f[i] == b'an' and i + 1 < len(f) and rec.auction:
            if rec.auction[-1].explanation is None:
                rec.auction[-1].explanation = f[i + 1]
        if f[i] == b'pc' and i + 1 < len(f):
            rec.cards.append(f[i + 1])
            if not rec.lead:
                rec.lead = f[i + 1]
        i += 1


def tag_value_pairs(data):
    """A team match file as tag and value pairs: each line split at single `|`, pieces paired."""
    for line in read_lines(data):
        pieces = line.split(b'|')
        for i in range(0, len(pieces) - 1, 2):
            yield pieces[i], pieces[i + 1]


def team_match_range(data):
    """(first, last) when the file is a team match, else None."""
    for tag, value in tag_value_pairs(data):
        if tag != b'vg':
            continue
        items = value.split(b',')
        if len(items) < 5 or items[1] == b'IMP Pairs' or items[2] != b'I':
            return None
        first, last = parse_int(items[3]), parse_int(items[4])
        if not (1 <= first <= last) or last - first + 1 > 10000:
            return None
        return first, last
    return None


class Table:
    def __init__(self, room, board):
        self.room, self.board_number = room, board
        self.board = b''
        self.md = None
        self.sv = None
        self.auction = []
        self.cards = []
        self.names = []


def read_team_match(name, data, first, last, options, records):
    vg = rs = None
    last_names = []
    tables = {}
    current = None

    def close(table):
        if table is not None:
            table.names = last_names

    for tag, value in tag_value_pairs(data):
        if tag == b'qx':
            close(current)
            current = None
            # A table's id is its room's letter and the board's number, up to the first comma;
            # any other `qx` ends the table before it and begins none.
            qx = value.split(b',')[0]
            digits = qx[1:]
            room = {b'o': 'open', b'c': 'closed'}.get(qx[:1])
            if room and re.fullmatch(rb'[0-9]+', digits):
                key = (int(digits), room)
                if key not in tables:
                    current = Table(room, int(digits))
                    current.board = digits
                    tables[key] = current
                else:
                    current = None
            continue
        if tag == b'vg' and vg is None:
            vg = value.split(b',')
        elif tag == b'rs' and rs is None:
            rs = value.split(b',')
        elif tag == b'pn':
            last_names = value.split(b',')
        if current is None:
            continue
        if tag == b'md' and current.md is None:
            current.md = value
        elif tag == b'sv' and current.sv is None:
            current.sv = value
        elif tag == b'mb':
            current.auction.append(parse_bid(value, True))
        elif tag == b'an' and current.auction:
            if current.auction[-1].explanation is None:
                current.auction[-1].explanation = value
        elif tag == b'pc':
            current.cards.append(value)
    close(current)

    count = last - first + 1
    if rs is None:  # without results no board counts
        return
    if len(rs) != 2 * count:
        raise Broken('rs size %d 2*num_boards=%d' % (len(rs), 2 * count))
    results = []
    for token in rs:
        if token == b'':
            results.append(None)
            continue
        r = Result(token)
        if not r.passed and (not r.real() or r.tricks() is None):
            raise Broken('no real contract: ' + text(token))
        results.append(r)
    event = vg[0] if vg else b''
    for number in range(first, last + 1):
        for room, other_room, slot in (('open', 'closed', 0), ('closed', 'open', 1)):
            table = tables.get((number, room))
            if table is None:
                continue
            here = results[2 * (number - first) + slot]
            there = results[2 * (number - first) + 1 - slot]
            if here is None or there is None:
                continue
            other_table = tables.get((number, other_room))
            group = (table.names + [b''] * 8)[(0 if room == 'open' else 4):][:4]
            south, west, north, east = group
            rec = Record()
            rec.names = [north, east, south, west]
            rec.seat = find_player_seat(rec.names, options.player, options.partner,
                                        options.opponents)
            if rec.seat == 4:
                continue
            # Each table is scored with its own vulnerability (its first `sv`; none without one),
            # or with the other table's when it is not in the file.
            sv_here = table.sv if table.sv is not None else b''
            sv_there = (other_table.sv if other_table.sv is not None else b'') \
                if other_table is not None else sv_here
            rec.file, rec.event, rec.board, rec.room = name, event, table.board, room
            rec.vulnerable = vulnerability_of(sv_here)
            if table.md:
                rec.dealer = DEALER_DIGIT.get(table.md[0])
                rec.hands = parse_deal(table.md)
            rec.auction = table.auction
            rec.cards = table.cards
            rec.lead = table.cards[0] if table.cards else b''
            rec.result = here
            vul_there = vulnerability_of(sv_there)
            score_here = here.score_ns(rec.vulnerable)
            score_there = there.score_ns(vul_there)
            rec.other = (there, score_there)
            rec.ns_imps = float(imps_of(score_here - score_there))
            rec.imps = f32(rec.ns_imps * rec.sign())
            records.append(rec)


def name_order(name):
    """Files in name order: letters compared upper-cased, then the plain bytes."""
    return (name.upper(), name)


def read_folder(folder, options, skipped):
    """The records of every counted board, in visit order, and the names of the files read."""
    folder_b = os.fsencode(folder)
    names = []
    for entry in os.listdir(folder_b):
        if not entry.lower().endswith(b'.lin'):
            continue
        path = os.path.join(folder_b, entry)
        if os.path.isdir(path):
            continue
        names.append(entry)
    names.sort(key=name_order)
    records, problems = [], []
    for name in names:
        with open(os.path.join(folder_b, name), 'rb') as f:
            data = f.read()
        file_records = []
        try:
            teams = team_match_range(data) if options.teams else None
            if teams:
                read_team_match(name, data, teams[0], teams[1], options, file_records)
            else:
                read_pairs(name, data, options, file_records)
        except Broken as e:
            if name not in skipped:
                problems.append('%s: the reference finds the file broken (%s) but dravenor read it'
                                % (text(name), e))
            continue
        if name in skipped:
            problems.append('%s: dravenor skipped the file, the reference reads it' % text(name))
            continue
        records.extend(file_records)
    return records, problems


# ---------------------------------------------------------------------------------------------
# Figures

class HandFacts:
    def __init__(self):
        self.n = self.total = self.balanced = 0
        self.low = self.high = None
        self.suit_lengths = [0, 0, 0, 0]

    def add(self, hand):
        points = hcp(hand)
        self.n += 1
        self.total += points
        self.low = points if self.low is None else min(self.low, points)
        self.high = points if self.high is None else max(self.high, points)
        for i, length in enumerate(lengths(hand)):
            self.suit_lengths[i] += length
        self.balanced += 1 if balanced(hand) else 0

    def merged(self, other):
        m = HandFacts()
        m.n, m.total, m.balanced = self.n + other.n, self.total + other.total, \
            self.balanced + other.balanced
        lows = [x for x in (self.low, other.low) if x is not None]
        highs = [x for x in (self.high, other.high) if x is not None]
        m.low = min(lows) if lows else None
        m.high = max(highs) if highs else None
        m.suit_lengths = [a + b for a, b in zip(self.suit_lengths, other.suit_lengths)]
        return m

    def json(self):
        if self.n == 0:
            return None
        return {'boards': self.n,
                'hcp': {'min': self.low, 'mean': self.total / self.n, 'max': self.high},
                'lengths': [length / self.n for length in self.suit_lengths],
                'balanced': self.balanced / self.n}


class Row:
    def __init__(self):
        self.boards = 0
        self.imps = 0.0
        self.hand = HandFacts()

    def add(self, rec, hand_seat):
        self.boards += 1
        self.imps = f32(self.imps + rec.imps)
        if rec.hands is not None:
            self.hand.add(rec.hands[hand_seat])


def opening_tables(records):
    player = [Row() for _ in range(36)]
    partner = [Row() for _ in range(36)]
    for rec in records:
        if not rec.auction or rec.dealer is None:
            continue
        role = (rec.dealer - rec.seat) % 4
        call = None
        if role in (0, 2):
            call = rec.auction[0]
        elif rec.auction[0].kind == 'p' and len(rec.auction) > 1:
            call = rec.auction[1]
        if call is None:
            continue
        index = to_index(call)
        if index > 35:
            continue
        if role in (0, 3):
            player[index].add(rec, rec.seat)
        else:
            partner[index].add(rec, (rec.seat + 2) % 4)
    total = []
    for i in range(36):
        row = Row()
        row.boards = player[i].boards + partner[i].boards
        row.imps = f32(partner[i].imps + player[i].imps)
        row.hand = partner[i].hand.merged(player[i].hand)
        total.append(row)
    return {'player': player, 'partner': partner, 'total': total}


class Node:
    def __init__(self, prefix):
        self.prefix = prefix
        self.boards = 0
        self.rows = {}  # call index -> Row, for the listed calls
        self.children = []


def tree_node(prefix, dealer_role, depth, boards):
    node = Node(prefix)
    rows = [Row() for _ in range(38)]
    caller_role = (dealer_role + len(prefix)) % 4
    keys = [b.key() for b in prefix]
    following = []
    for rec in boards:
        if len(rec.auction) <= len(prefix):
            continue
        if any(rec.auction[i].key() != keys[i] for i in range(len(prefix))):
            continue
        following.append(rec)
        rows[to_index(rec.auction[len(prefix)])].add(rec, (rec.seat + caller_role) % 4)
    first_row = 0
    for b in prefix:
        index = to_index(b)
        if index < 35:
            first_row = index + 1
    node.boards = len(following)
    node.rows = {i: rows[i] for i in range(first_row, 38) if rows[i].boards > 0}
    if depth > 1:
        for i in range(38):
            if rows[i].boards > 1:
                node.children.append(tree_node(prefix + [bid_from_index(i)], dealer_role,
                                               depth - 1, following))
    return node


def trees(records):
    out = []
    for role, name in ((0, 'player'), (2, 'partner'), (1, 'lho'), (3, 'rho')):
        boards = [r for r in records if r.dealer is not None and (r.dealer - r.seat) % 4 == role]
        out.append((name, tree_node([], role, 8, boards)))
    return out


class Tally:
    def __init__(self):
        self.boards = 0
        self.imps = 0.0

    def add(self, rec):
        self.boards += 1
        self.imps = f32(self.imps + rec.imps)


def sides():
    return {'declaring': Tally(), 'defending': Tally()}


def all_sides():
    return {'declaring': Tally(), 'defending': Tally(), 'passed_out': Tally()}


def breakdowns(records, partner_given):
    contract = {k: sides() for k in ('part_score', 'game', 'small_slam', 'grand_slam')}
    passed_out = Tally()
    strain = {k: sides() for k in ('notrump', 'majors', 'minors')}
    doubled = {k: sides() for k in ('undoubled', 'doubled', 'redoubled')}
    vulnerability = {k: all_sides() for k in ('none', 'we', 'they', 'both')}
    partners = {}
    partner_boards = {}
    files = []
    running = []
    total = 0.0
    for rec in records:
        side = rec.declaring()
        r = rec.result
        ours = rec.seat % 2 == 0  # the player sits North or South
        ns_vul = rec.vulnerable in ('NS', 'All')
        ew_vul = rec.vulnerable in ('EW', 'All')
        we, they = (ns_vul, ew_vul) if ours else (ew_vul, ns_vul)
        vul_key = {(False, False): 'none', (True, False): 'we', (False, True): 'they',
                   (True, True): 'both'}[(we, they)]
        partner = rec.names[(rec.seat + 2) % 4]
        if not files or files[-1][0] != rec.file:
            files.append((rec.file, rec.event, all_sides()))
        partner_boards[partner] = partner_boards.get(partner, 0) + 1
        partners.setdefault(partner, all_sides())
        if side == 'passed_out':
            passed_out.add(rec)
        # Vulnerability, partners and files split all boards as the summary does.
        by_summary = rec.summary_side()
        if by_summary is not None:
            vulnerability[vul_key][by_summary].add(rec)
            partners[partner][by_summary].add(rec)
            files[-1][2][by_summary].add(rec)
        if side in ('declaring', 'defending'):
            level, s = r.level, chr(r.strain)
            if level == 7:
                kind = 'grand_slam'
            elif level == 6:
                kind = 'small_slam'
            elif level == 5 or (level == 4 and s in 'HSN') or (level == 3 and s == 'N'):
                kind = 'game'
            else:
                kind = 'part_score'
            contract[kind][side].add(rec)
            strain['notrump' if s == 'N' else 'majors' if s in 'HS' else 'minors'][side].add(rec)
            doubled[('undoubled', 'doubled', 'redoubled')[r.doubled]][side].add(rec)
        total = f32(total + rec.imps)
        running.append(total)
    n = len(running)
    points = min(n, 1000)
    running_total = [(k * n // points, running[k * n // points - 1]) for k in range(1, points + 1)]
    partner_list = None
    if not partner_given:
        order = sorted(partner_boards, key=lambda name: (-partner_boards[name], name))
        partner_list = [(name, partners[name]) for name in order]
    return {'contract': contract, 'passed_out': passed_out, 'strain': strain,
            'doubled': doubled, 'vulnerability': vulnerability, 'partners': partner_list,
            'files': files, 'running_total': running_total}


def swings(records):
    indexed = list(enumerate(records))
    lost = sorted((p for p in indexed if p[1].imps < 0), key=lambda p: (p[1].imps, p[0]))[:20]
    won = sorted((p for p in indexed if p[1].imps > 0), key=lambda p: (-p[1].imps, p[0]))[:20]
    return [r for _, r in lost], [r for _, r in won]


def summary(records):
    out = {k: Tally() for k in ('player', 'lho', 'partner', 'rho')}
    for rec in records:
        r = rec.result
        if r.passed or r.declarer not in b'NESW':
            continue
        role = (SEATS.index(chr(r.declarer)) - rec.seat) % 4
        out[('player', 'lho', 'partner', 'rho')[role]].add(rec)
    return out


# ---------------------------------------------------------------------------------------------
# The CSV export

def csv_field(value):
    if any(c in value for c in ',"\r\n'):
        return '"' + value.replace('"', '""') + '"'
    return value


def csv_text(records):
    lines = [','.join(COLUMNS)]
    for rec in records:
        lines.append(','.join(csv_field(v) for v in rec.csv_values()))
    return ''.join(line + '\r\n' for line in lines)


def split_csv_line(line):
    """The fields of one CSV record (for naming the column that differs)."""
    out, field, i, quoted = [], '', 0, False
    while i < len(line):
        c = line[i]
        if quoted:
            if c == '"' and line[i + 1:i + 2] == '"':
                field += '"'
                i += 1
            elif c == '"':
                quoted = False
            else:
                field += c
        elif c == '"':
            quoted = True
        elif c == ',':
            out.append(field)
            field = ''
        else:
            field += c
        i += 1
    out.append(field)
    return out


def csv_records(content):
    """The records of a CSV text, each as its raw text (quoted line ends kept inside)."""
    records, start, quoted, i = [], 0, False, 0
    while i < len(content):
        c = content[i]
        if c == '"':
            quoted = not quoted
        elif not quoted and content.startswith('\r\n', i):
            records.append(content[start:i])
            start = i + 2
            i += 1
        i += 1
    if start < len(content):
        records.append(content[start:])
    return records


# ---------------------------------------------------------------------------------------------
# Comparing

class Differences:
    LIMIT = 40

    def __init__(self):
        self.items = []

    def add(self, message):
        self.items.append(message)

    def __bool__(self):
        return bool(self.items)


def describe(rec):
    return '%s board %s%s' % (text(rec.file), text(rec.board) or '?',
                              (' ' + rec.room) if rec.room else '')


def compare_csv(path, records, diffs):
    with open(path, 'rb') as f:
        data = f.read()
    expected = csv_text(records)
    if data == expected.encode('utf-8'):
        return
    try:
        got = data.decode('utf-8')
    except UnicodeDecodeError:
        diffs.add('CSV: not UTF-8')
        got = data.decode('latin-1')
    if '\n' in got.replace('\r\n', ''):
        diffs.add('CSV: a line ends in a bare line feed')
    if not got.endswith('\r\n'):
        diffs.add('CSV: the last line has no CR LF')
    mine, theirs = csv_records(expected), csv_records(got)
    if len(mine) != len(theirs):
        diffs.add('CSV: %d rows, the reference has %d (header included)'
                  % (len(theirs), len(mine)))
    for i, (a, b) in enumerate(zip(mine, theirs)):
        if a == b:
            continue
        where = 'header' if i == 0 else describe(records[i - 1])
        fa, fb = split_csv_line(a), split_csv_line(b)
        named = [(COLUMNS[j] if j < len(COLUMNS) else '#%d' % j, fa[j] if j < len(fa) else None,
                  fb[j] if j < len(fb) else None)
                 for j in range(max(len(fa), len(fb)))
                 if (fa[j] if j < len(fa) else None) != (fb[j] if j < len(fb) else None)]
        detail = '; '.join('%s: dravenor %r, reference %r' % (c, y, x) for c, x, y in named)
        diffs.add('CSV row %d (%s): %s\n    dravenor:  %s\n    reference: %s'
                  % (i, where, detail or 'quoting differs', b, a))


def same_hand(got, mine):
    want = mine.json()
    if got is None or want is None:
        return got is None and want is None
    if not isinstance(got, dict) or set(got) != set(want):
        return False
    hcp_got = got.get('hcp')
    if not isinstance(hcp_got, dict) or set(hcp_got) != {'min', 'mean', 'max'}:
        return False
    return (got['boards'] == want['boards'] and not isinstance(got['boards'], bool) and
            hcp_got['min'] == want['hcp']['min'] and hcp_got['max'] == want['hcp']['max'] and
            float(hcp_got['mean']) == want['hcp']['mean'] and
            isinstance(got['lengths'], list) and len(got['lengths']) == 4 and
            all(float(a) == b for a, b in zip(got['lengths'], want['lengths'])) and
            float(got['balanced']) == want['balanced'])


def compare_row(where, got, call, row, diffs):
    if got.get('call') != call:
        diffs.add('%s: call %r, the reference has %r' % (where, got.get('call'), call))
        return
    if got.get('boards') != row.boards or not same_f32(got.get('imps'), row.imps):
        diffs.add('%s: %r boards, %r IMPs; the reference has %d boards, %s IMPs'
                  % (where, got.get('boards'), got.get('imps'), row.boards,
                     shortest_f32(row.imps)))
    if 'hand' not in got:
        diffs.add('%s: no "hand"' % where)
    elif not same_hand(got['hand'], row.hand):
        diffs.add('%s: hand %s, the reference has %s'
                  % (where, json.dumps(got['hand']), json.dumps(row.hand.json())))


def compare_openings(report, tables, diffs):
    openings = report.get('openings', {})
    for name in ('player', 'partner', 'total'):
        rows = openings.get(name)
        if not isinstance(rows, list) or len(rows) != 36:
            diffs.add('JSON openings.%s: not 36 rows' % name)
            continue
        for i in range(36):
            compare_row('JSON openings.%s[%s]' % (name, call_name(i)), rows[i], call_name(i),
                        tables[name][i], diffs)


def compare_node(where, got, node, diffs):
    names = [call_name(to_index(b)) for b in node.prefix]
    label = '%s [%s]' % (where, ' '.join(names))
    if got.get('auction') != names:
        diffs.add('%s: node auction %r, the reference has %r' % (where, got.get('auction'), names))
        return
    if got.get('boards') != node.boards:
        diffs.add('%s: %r boards, the reference has %d' % (label, got.get('boards'), node.boards))
    rows = got.get('next', [])
    calls = sorted(node.rows)
    if [r.get('call') for r in rows] != [call_name(i) for i in calls]:
        diffs.add('%s: next calls %r, the reference has %r'
                  % (label, [r.get('call') for r in rows], [call_name(i) for i in calls]))
    else:
        for r, i in zip(rows, calls):
            compare_row('%s next %s' % (label, call_name(i)), r, call_name(i), node.rows[i],
                        diffs)
    children = got.get('children', [])
    if len(children) != len(node.children):
        diffs.add('%s: %d children, the reference has %d'
                  % (label, len(children), len(node.children)))
    for g, n in zip(children, node.children):
        compare_node(where, g, n, diffs)


def compare_trees(report, my_trees, diffs):
    got = report.get('trees', [])
    if len(got) != 4:
        diffs.add('JSON trees: %d trees' % len(got))
        return
    for tree, (name, root) in zip(got, my_trees):
        if tree.get('dealer') != name:
            diffs.add('JSON trees: dealer %r, the reference has %r' % (tree.get('dealer'), name))
            continue
        compare_node('JSON tree %s' % name, tree.get('root', {}), root, diffs)


def compare_tally(where, got, tally, diffs):
    if (not isinstance(got, dict) or got.get('boards') != tally.boards or
            not same_f32(got.get('imps'), tally.imps)):
        diffs.add('%s: %s, the reference has {"boards": %d, "imps": %s}'
                  % (where, json.dumps(got), tally.boards, shortest_f32(tally.imps)))


def compare_sides(where, got, mine, diffs):
    if not isinstance(got, dict) or set(got) - {'name'} != set(mine):
        diffs.add('%s: keys %r, the reference has %r'
                  % (where, sorted(got) if isinstance(got, dict) else got, sorted(mine)))
        return
    for k in mine:
        compare_tally('%s.%s' % (where, k), got[k], mine[k], diffs)


def compare_breakdowns(report, mine, diffs):
    got = report.get('breakdowns')
    if not isinstance(got, dict):
        diffs.add('JSON: no "breakdowns"')
        return
    for group in ('contract', 'strain', 'doubled', 'vulnerability'):
        g = got.get(group, {})
        for key, value in mine[group].items():
            compare_sides('JSON breakdowns.%s.%s' % (group, key), g.get(key), value, diffs)
    compare_tally('JSON breakdowns.contract.passed_out', got.get('contract', {}).get('passed_out'),
                  mine['passed_out'], diffs)
    if mine['partners'] is None:
        if got.get('partners') is not None:
            diffs.add('JSON breakdowns.partners: %s with the partner given, the reference has null'
                      % json.dumps(got.get('partners'))[:200])
    else:
        partners = got.get('partners')
        if not isinstance(partners, list):
            diffs.add('JSON breakdowns.partners: %r, the reference has a list' % partners)
        else:
            names = [p.get('name') for p in partners]
            want = [text(n) for n, _ in mine['partners']]
            if names != want:
                diffs.add('JSON breakdowns.partners: names %r, the reference has %r'
                          % (names[:10], want[:10]))
            else:
                for p, (n, tallies) in zip(partners, mine['partners']):
                    compare_sides('JSON breakdowns.partners[%s]' % text(n), p, tallies, diffs)
    files = got.get('files')
    if not isinstance(files, list):
        diffs.add('JSON breakdowns.files: %r' % files)
    else:
        names = [f.get('file') for f in files]
        want = [text(f) for f, _, _ in mine['files']]
        if names != want:
            diffs.add('JSON breakdowns.files: %r, the reference has %r' % (names[:10], want[:10]))
        else:
            for f, (name, event, tallies) in zip(files, mine['files']):
                where = 'JSON breakdowns.files[%s]' % text(name)
                if f.get('event') != text(event):
                    diffs.add('%s: event %r, the reference has %r'
                              % (where, f.get('event'), text(event)))
                compare_sides(where, {k: v for k, v in f.items() if k not in ('file', 'event')},
                              tallies, diffs)
    points = got.get('running_total')
    want = mine['running_total']
    if not isinstance(points, list) or len(points) != len(want):
        diffs.add('JSON breakdowns.running_total: %s points, the reference has %d'
                  % (len(points) if isinstance(points, list) else points, len(want)))
    else:
        for i, (p, (count, value)) in enumerate(zip(points, want)):
            if (not isinstance(p, list) or len(p) != 2 or p[0] != count or
                    not same_f32(p[1], value)):
                diffs.add('JSON breakdowns.running_total[%d]: %r, the reference has [%d, %s]'
                          % (i, p, count, shortest_f32(value)))
                break


def compare_board(where, got, rec, diffs):
    want = rec.json_board()
    if not isinstance(got, dict) or set(got) != set(COLUMNS):
        diffs.add('%s: keys %r' % (where, sorted(got) if isinstance(got, dict) else got))
        return
    for c in COLUMNS:
        a, b = got[c], want[c]
        if c == 'imps':
            ok = same_f32(a, b)
        elif c in NUMBER_COLUMNS:
            ok = (a is None and b is None) or (
                a is not None and b is not None and not isinstance(a, (bool, float)) and a == b)
        else:
            ok = a == b
        if not ok:
            diffs.add('%s (%s): %s %s, the reference has %s'
                      % (where, describe(rec), c, json.dumps(a), json.dumps(b)))


def compare_swings(report, records, diffs):
    got = report.get('swings')
    if not isinstance(got, dict):
        diffs.add('JSON: no "swings"')
        return
    lost, won = swings(records)
    for key, mine in (('lost', lost), ('won', won)):
        boards = got.get(key)
        if not isinstance(boards, list):
            diffs.add('JSON swings.%s: %r' % (key, boards))
            continue
        def ident(board):
            return '%s/%s%s %s' % (board.get('file'), board.get('board'),
                                   '/' + board['room'] if board.get('room') else '',
                                   shortest_f32(f32(board['imps']))
                                   if isinstance(board.get('imps'), (int, float)) else
                                   board.get('imps'))
        got_ids = [ident(g) if isinstance(g, dict) else repr(g) for g in boards]
        want_ids = [ident(rec.json_board()) for rec in mine]
        if len(boards) != len(mine) or any(
                isinstance(g, dict) and (g.get('file'), g.get('board'), g.get('room')) !=
                (w['file'], w['board'], w['room'])
                for g, w in zip(boards, (rec.json_board() for rec in mine))):
            diffs.add('JSON swings.%s: the boards %s, the reference has %s'
                      % (key, ', '.join(got_ids), ', '.join(want_ids)))
            return
        for i, (g, rec) in enumerate(zip(boards, mine)):
            compare_board('JSON swings.%s[%d]' % (key, i), g, rec, diffs)


def compare_summary(report, records, diffs):
    if report.get('boards_counted') != len(records):
        diffs.add('JSON boards_counted: %r, the reference counts %d'
                  % (report.get('boards_counted'), len(records)))
    got = report.get('summary', {})
    for k, tally in summary(records).items():
        compare_tally('JSON summary.%s' % k, got.get(k), tally, diffs)


# ---------------------------------------------------------------------------------------------
# Reading the PBN export back

PBN_TAGS = ['Event', 'Site', 'Date', 'Board', 'West', 'North', 'East', 'South', 'Dealer',
            'Vulnerable', 'Deal', 'Scoring', 'Declarer', 'Contract', 'Result']
_TAG = re.compile(r'^\[([A-Za-z0-9_]+) "((?:[^"\\]|\\.)*)"\]$')


class PbnGame:
    def __init__(self):
        self.tags = []  # (name, value) in order
        self.sections = {}  # tag name -> the data lines after it

    def tag(self, name):
        for n, v in self.tags:
            if n == name:
                return v
        return None


def read_pbn(data, diffs):
    """The games of a PBN export; problems with the layout go to diffs."""
    if b'\n' in data.replace(b'\r\n', b''):
        diffs.add('PBN: a line ends in a bare line feed, not CR LF')
    try:
        content = data.decode('utf-8')
    except UnicodeDecodeError:
        diffs.add('PBN: not UTF-8')
        content = data.decode('latin-1')
    lines = content.replace('\r\n', '\n').split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    if lines[:2] != ['% PBN 2.1', '% EXPORT']:
        diffs.add('PBN: the file does not begin with "%% PBN 2.1" and "%% EXPORT": %r' % lines[:2])
    games, game, section = [], None, None
    for number, line in enumerate(lines, 1):
        if line.startswith('%') and game is None:
            continue
        if line == '':
            if game is not None:
                games.append(game)
            game, section = None, None
            continue
        m = _TAG.match(line)
        if m:
            if game is None:
                game = PbnGame()
            value = re.sub(r'\\(.)', r'\1', m.group(2))
            game.tags.append((m.group(1), value))
            section = m.group(1)
            game.sections.setdefault(section, [])
            continue
        if game is None or section is None:
            diffs.add('PBN line %d: %r is outside a game' % (number, line))
            continue
        if line != line.strip() or '  ' in line:
            diffs.add('PBN line %d: tokens not separated by single blanks: %r' % (number, line))
        game.sections[section].append(line)
    if game is not None:
        games.append(game)
    return games


def pbn_call(index):
    if index < 35:
        return '%d%s' % (index // 5 + 1, ['C', 'D', 'H', 'S', 'NT'][index % 5])
    return ['Pass', 'X', 'XX'][index - 35]


def expand_calls(tokens):
    """The calls of an Auction section and the note numbers after each; AP ends the auction."""
    calls, notes = [], {}
    for token in tokens:
        m = re.match(r'^=(\d+)=$', token)
        if m:
            if calls:
                notes[len(calls) - 1] = int(m.group(1))
            continue
        if token == 'AP':
            bid_seen = any(c not in ('Pass',) for c in calls)
            passes = 0
            for c in reversed(calls):
                if c != 'Pass':
                    break
                passes += 1
            calls.extend(['Pass'] * max(0, (3 if bid_seen else 4) - passes))
            continue
        if token in ('*', '+', '-'):
            continue
        calls.append(token)
    return calls, notes


def check_pbn(path, records, diffs, legal_play):
    with open(path, 'rb') as f:
        data = f.read()
    games = read_pbn(data, diffs)
    if len(games) != len(records):
        diffs.add('PBN: %d games, the CSV has %d boards' % (len(games), len(records)))
    for game, rec in zip(games, records):
        check_pbn_game(game, rec, diffs)
        if legal_play and rec.cards and laid_out_play(rec) is None:
            diffs.add('PBN %s: the board\'s cards do not fit its deal and contract'
                      % describe(rec))


def check_pbn_game(game, rec, diffs):
    where = 'PBN %s' % describe(rec)
    names = [n for n, _ in game.tags]
    expected_order = PBN_TAGS + (['Room'] if rec.room else [])
    if names[:len(expected_order)] != expected_order:
        diffs.add('%s: tags %r, expected %r first' % (where, names, expected_order))
        return
    rest = names[len(expected_order):]
    allowed = [n for n in rest if n not in ('Auction', 'Note', 'Play')]
    if allowed:
        diffs.add('%s: unexpected tags %r' % (where, allowed))
    values = rec.fields()

    def expect(tag, want):
        # An export writes every mandatory tag; "?" stands for a value the board does not give.
        got = game.tag(tag)
        if got != want and not (want == '' and got == '?'):
            diffs.add('%s: [%s %s], expected %s' % (where, tag, json.dumps(got), json.dumps(want)))

    unknown = '?'
    expect('Event', text(rec.event))
    expect('Site', '?')
    expect('Date', '?')
    expect('Scoring', 'IMP')
    board = values['board']
    if board is not None:
        got = game.tag('Board')
        if got is None or not got.isdigit() or int(got) != board:
            diffs.add('%s: [Board %s], expected %d' % (where, json.dumps(got), board))
    else:
        expect('Board', '')
    for tag, seat in (('West', 3), ('North', 0), ('East', 1), ('South', 2)):
        expect(tag, text(rec.names[seat]))
    expect('Dealer', SEATS[rec.dealer] if rec.dealer is not None else '')
    expect('Vulnerable', rec.vulnerable)
    if rec.hands is not None:
        # The deal begins with the dealer's hand (North's when there is no dealer).
        first = rec.dealer if rec.dealer is not None else 0
        expect('Deal', SEATS[first] + ':' + ' '.join(hand_text(rec.hands[(first + i) % 4])
                                                     for i in range(4)))
    else:
        expect('Deal', '')
    r = rec.result
    if r.passed:
        expect('Contract', 'Pass')
        expect('Declarer', '')
    elif r.real():
        expect('Contract', '%d%s%s' % (r.level, 'NT' if r.strain == ord('N') else chr(r.strain),
                                       ['', 'X', 'XX'][r.doubled]))
        expect('Declarer', chr(r.declarer))
    else:
        for tag in ('Contract', 'Declarer'):
            if game.tag(tag) not in ('', unknown):
                diffs.add('%s: [%s %s] for a board without a contract'
                          % (where, tag, json.dumps(game.tag(tag))))
    tricks = r.tricks()
    if tricks is not None:
        expect('Result', str(tricks))
    elif not r.passed and game.tag('Result') not in ('', unknown):
        diffs.add('%s: [Result %s] for a board without tricks'
                  % (where, json.dumps(game.tag('Result'))))
    if room := rec.room:
        got = game.tag('Room')
        if got is None or got.lower() != room:
            diffs.add('%s: [Room %s], expected %s' % (where, json.dumps(got), room))
    check_pbn_auction(where, game, rec, diffs)
    check_pbn_play(where, game, rec, diffs)


def check_pbn_auction(where, game, rec, diffs):
    if not rec.auction or rec.dealer is None:
        # Without a dealer the calls have no seats to go to, so the export may leave them out.
        if not rec.auction and any(game.sections.get('Auction', [])):
            diffs.add('%s: an Auction section for a board without calls' % where)
        if rec.dealer is None and game.tag('Auction') is None:
            return
        if not rec.auction:
            return
    if game.tag('Auction') is None:
        diffs.add('%s: no Auction section' % where)
        return
    if rec.dealer is not None and game.tag('Auction') != SEATS[rec.dealer]:
        diffs.add('%s: [Auction %s], expected the dealer %s'
                  % (where, json.dumps(game.tag('Auction')), SEATS[rec.dealer]))
    tokens = ' '.join(game.sections.get('Auction', [])).split()
    calls, notes = expand_calls(tokens)
    want = [pbn_call(to_index(b)) for b in rec.auction]
    if calls != want:
        diffs.add('%s: calls %r, expected %r' % (where, calls, want))
        return
    note_texts = {}
    for n, v in game.tags:
        if n == 'Note':
            m = re.match(r'^(\d+):(.*)$', v, re.S)
            if not m:
                diffs.add('%s: [Note %s] is not "n:text"' % (where, json.dumps(v)))
                continue
            note_texts[int(m.group(1))] = m.group(2)
    for i, bid in enumerate(rec.auction):
        has_note = i in notes
        name = '%s (call %d)' % (want[i], i + 1)
        if bid.alert and not has_note:
            diffs.add('%s: the alerted %s has no note' % (where, name))
        if has_note and not bid.alert and bid.explanation is None:
            diffs.add('%s: %s has a note but was neither alerted nor explained' % (where, name))
        if has_note and notes[i] not in note_texts:
            diffs.add('%s: %s has note =%d= without a [Note]' % (where, name, notes[i]))
        if has_note and bid.explanation is not None and notes[i] in note_texts:
            if note_texts[notes[i]] != text(bid.explanation):
                diffs.add('%s: note of %s %r, the explanation is %r'
                          % (where, name, note_texts[notes[i]], text(bid.explanation)))


def laid_out_play(rec):
    """The Play section the board's cards make, as lines of four columns from the opening
    leader, with "*" after them when the play stops before the thirteenth trick; None when the
    cards do not fit the deal (a card that is not in the hand of the seat to play)."""
    r = rec.result
    if rec.hands is None or not r.real():
        return None
    trump = chr(r.strain) if r.strain != ord('N') else None
    opening_leader = (r.declarer_seat() + 1) % 4
    hands = [set(h) for h in rec.hands]
    lines, trick, leader = [], {}, opening_leader
    cards = [c.decode('latin-1').upper() for c in rec.cards[:52]]
    for card in cards:
        seat = (leader + len(trick)) % 4
        if card not in hands[seat]:
            return None
        hands[seat].discard(card)
        trick[seat] = card
        if len(trick) == 4:
            led = trick[leader][0]

            def strength(seat_card):
                c = seat_card[1]
                rank = RANKS.index(c[1])
                if trump and c[0] == trump:
                    return (2, -rank)
                return (1 if c[0] == led else 0, -rank)
            winner = max(trick.items(), key=strength)[0]
            lines.append(' '.join(trick[(opening_leader + i) % 4] for i in range(4)))
            trick, leader = {}, winner
    if trick:
        lines.append(' '.join(trick.get((opening_leader + i) % 4, '-') for i in range(4)))
    if len(cards) < 52:
        lines.append('*')
    return lines


def check_pbn_play(where, game, rec, diffs):
    has_play = game.tag('Play') is not None
    r = rec.result
    if not rec.cards:
        if has_play:
            diffs.add('%s: a Play section for a board without cards' % where)
        return
    want = laid_out_play(rec)
    if want is None:
        # Without a valid deal, a contract, or cards that fit the deal, the cards cannot all be
        # laid out in the seats' columns: what the export shows of them must still be in the
        # hands of their columns.
        if has_play and rec.hands is not None and game.tag('Play') in SEATS:
            leader = SEATS.index(game.tag('Play'))
            for line in game.sections.get('Play', []):
                tokens = [t for t in line.split() if t != '*']
                for column, card in enumerate(tokens):
                    seat = (leader + column) % 4
                    if card != '-' and card not in rec.hands[seat]:
                        diffs.add('%s: the play line %r: %s is not in the %s hand'
                                  % (where, line, card, SEATS[seat]))
                        return
        return
    if not has_play:
        diffs.add('%s: no Play section, the board has %d cards' % (where, len(rec.cards)))
        return
    leader = (r.declarer_seat() + 1) % 4
    if game.tag('Play') != SEATS[leader]:
        diffs.add('%s: [Play %s], expected the opening leader %s'
                  % (where, json.dumps(game.tag('Play')), SEATS[leader]))
    got = game.sections.get('Play', [])
    if got != want:
        first = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
                     min(len(got), len(want)))
        diffs.add('%s: Play line %d reads %r, expected %r (%d lines, expected %d)'
                  % (where, first + 1, got[first] if first < len(got) else None,
                     want[first] if first < len(want) else None, len(got), len(want)))
        return
    # What the laid-out play shows, said once more as the export promises it: the lead heads
    # the leader's column of the first trick, and every card is in the hand of its column.
    lead = rec.lead.decode('latin-1').upper()
    if want[0].split()[0] != lead:
        diffs.add("%s: the first card in the leader's column is %s, the lead is %s"
                  % (where, want[0].split()[0], lead))


# ---------------------------------------------------------------------------------------------

def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--lin-dir', required=True)
    parser.add_argument('--player', required=True)
    parser.add_argument('--partner', default='')
    parser.add_argument('--opponent', action='append', default=[])
    parser.add_argument('--teams', action='store_true')
    parser.add_argument('--json', required=True)
    parser.add_argument('--csv', required=True)
    parser.add_argument('--pbn')
    parser.add_argument('--legal-play', action='store_true',
                        help='every board with cards has a play that fits its deal (for '
                        'generated folders)')
    args = parser.parse_args(argv)
    for path in [args.lin_dir, args.json, args.csv] + ([args.pbn] if args.pbn else []):
        if not os.path.exists(path):
            print('reference_boards: %s: not found' % path, file=sys.stderr)
            return 2
    with open(args.json, 'rb') as f:
        report = json.loads(f.read().decode('utf-8'))
    skipped = set(os.path.basename(os.fsencode(s['file'])) for s in report.get('skipped', []))
    options = Options(os.fsencode(args.player), os.fsencode(args.partner),
                      [os.fsencode(o) for o in args.opponent], args.teams)
    records, problems = read_folder(args.lin_dir, options, skipped)
    diffs = Differences()
    for p in problems:
        diffs.add(p)
    compare_csv(args.csv, records, diffs)
    compare_summary(report, records, diffs)
    compare_openings(report, opening_tables(records), diffs)
    compare_trees(report, trees(records), diffs)
    compare_swings(report, records, diffs)
    compare_breakdowns(report, breakdowns(records, bool(args.partner)), diffs)
    if args.pbn:
        check_pbn(args.pbn, records, diffs, args.legal_play)
    if diffs:
        shown = diffs.items[:Differences.LIMIT]
        print('reference_boards: %d differences for %s in %s%s:'
              % (len(diffs.items), args.player, args.lin_dir,
                 ' (the first %d)' % len(shown) if len(shown) < len(diffs.items) else ''))
        for d in shown:
            print('  ' + d)
        return 1
    print('reference_boards: %d boards of %s agree' % (len(records), args.player))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
