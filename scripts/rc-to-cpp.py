#!/usr/bin/env python3
"""Compiles a resource script into the host target's C++ resource table.

    rc-to-cpp.py [-I DIR]... [--constants HEADER]... -o OUT.cpp SCRIPT.rc
    rc-to-cpp.py [-I DIR]... [--constants HEADER]... --compare-res FILE.res SCRIPT.rc

The first form writes OUT.cpp: one byte array per resource, in the binary
layout Windows keeps in a program's resource section (dialog templates,
string table blocks, icon group directories and icon images), and the table
`theModuleResources` (platform/win32/resource_table.h) that lists them. The
second form compares what the script compiles to with a .res file made by the
Windows target's resource compiler, resource by resource, and fails on any
difference: that is how both targets are kept on the same bytes.

The script language understood is the part the project's resources use,
written with the standard syntax:
  preprocessor   #include "file" and <file>, #define NAME value, #undef,
                 #ifdef / #ifndef / #else / #endif
  statements     LANGUAGE primary, sub
                 id ICON "file.ico"
                 STRINGTABLE BEGIN id "text" ... END
                 id DIALOG x, y, width, height with STYLE, EXSTYLE, CAPTION,
                 FONT, and CONTROL text, id, class, style, x, y, width, height
                 [, exstyle] for each control
Anything else stops the compile with an error naming the line, so nothing is
left out silently. Resources are named by number only.

A `#include <...>` of a system header is answered by the numeric constants of
the --constants headers (our own platform/include/winuser.h, whose lines read
`inline constexpr TYPE NAME = VALUE;`), so the style names mean the same
numbers on both targets. Standard library only.
"""
import argparse
import os
import re
import struct
import sys

RT_ICON, RT_STRING, RT_DIALOG, RT_GROUP_ICON = 3, 6, 5, 14
TYPE_NAMES = {RT_ICON: 'icon image', RT_STRING: 'string table block',
              RT_DIALOG: 'dialog template', RT_GROUP_ICON: 'icon group'}
DEFAULT_LANGUAGE = 0x409
# Window classes the resource compilers write as a name in capitals.
KNOWN_CLASSES = ('BUTTON', 'EDIT', 'STATIC', 'LISTBOX', 'SCROLLBAR', 'COMBOBOX')
WS_CAPTION, DS_SETFONT = 0x00C00000, 0x40
DEFAULT_DIALOG_STYLE = 0x80000000 | 0x00800000 | 0x00080000  # WS_POPUP | WS_BORDER | WS_SYSMENU


class CompileError(Exception):
    pass


# [SECTION] Preprocessor

def read_constants(path):
    """NAME -> value of the numeric constants a C++ header declares."""
    values = {}
    pattern = re.compile(r'^\s*inline\s+constexpr\s+\w+\s+(\w+)\s*=\s*(-?(?:0[xX][0-9a-fA-F]+|\d+))[uUlL]*\s*;')
    with open(path, encoding='utf-8') as header:
        for line in header:
            match = pattern.match(line)
            if match:
                values[match.group(1)] = match.group(2)
    return values


class Preprocessor:
    def __init__(self, include_dirs, constants):
        self.include_dirs = include_dirs
        self.defines = dict(constants)
        self.lines = []  # (file, line number, text)

    def run(self, path):
        self._file(path, depth=0)
        return self.lines

    def _find(self, name, quoted, current_dir):
        for directory in ([current_dir] if quoted else []) + self.include_dirs:
            candidate = os.path.join(directory, name)
            if os.path.isfile(candidate):
                return candidate
        return None

    def _file(self, path, depth):
        if depth > 16:
            raise CompileError(f'{path}: includes nest too deep')
        with open(path, encoding='latin-1') as source:
            text = source.read()
        text = strip_comments(text)
        active = [True]  # one entry per open #if; all must be true to keep a line
        for number, line in enumerate(text.split('\n'), start=1):
            stripped = line.strip()
            if not stripped.startswith('#'):
                if all(active) and stripped:
                    self.lines.append((path, number, stripped))
                continue
            words = stripped[1:].split(None, 1)
            directive = words[0] if words else ''
            rest = words[1].strip() if len(words) > 1 else ''
            where = f'{path}:{number}'
            if directive in ('ifdef', 'ifndef'):
                defined = rest.split()[0] in self.defines if rest else False
                active.append(defined if directive == 'ifdef' else not defined)
            elif directive == 'else':
                if len(active) == 1:
                    raise CompileError(f'{where}: #else without #if')
                active[-1] = not active[-1]
            elif directive == 'endif':
                if len(active) == 1:
                    raise CompileError(f'{where}: #endif without #if')
                active.pop()
            elif not all(active):
                continue
            elif directive == 'define':
                parts = rest.split(None, 1)
                if not parts or '(' in parts[0]:
                    raise CompileError(f'{where}: only plain #define NAME value is understood')
                self.defines[parts[0]] = parts[1] if len(parts) > 1 else ''
            elif directive == 'undef':
                self.defines.pop(rest, None)
            elif directive == 'include':
                match = re.fullmatch(r'"([^"]+)"|<([^>]+)>', rest)
                if not match:
                    raise CompileError(f'{where}: bad #include')
                if match.group(2):
                    continue  # a system header: its constants came with --constants
                found = self._find(match.group(1), True, os.path.dirname(path))
                if not found:
                    raise CompileError(f'{where}: cannot find {match.group(1)}')
                self._file(found, depth + 1)
            elif directive == 'pragma':
                continue
            else:
                raise CompileError(f'{where}: #{directive} is not understood')
        if len(active) != 1:
            raise CompileError(f'{path}: #if without #endif')


def strip_comments(text):
    """Removes // and /* */ comments outside strings, keeping line breaks."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '\n':
                if text[j] == '\\':
                    j += 2
                    continue
                if text[j] == '"':
                    if j + 1 < n and text[j + 1] == '"':  # "" inside a string is a quote
                        j += 2
                        continue
                    break
                j += 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith('//', i):
            while i < n and text[i] != '\n':
                i += 1
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append('\n' * text.count('\n', i, end))
            i = end
        else:
            out.append(c)
            i += 1
    return ''.join(out)


# [SECTION] Tokens and expressions

TOKEN = re.compile(r'\s*(?:(?P<string>"(?:[^"\\]|\\.|"")*")|(?P<number>0[xX][0-9a-fA-F]+|\d+)[uUlL]*'
                   r'|(?P<name>[A-Za-z_][A-Za-z_0-9]*)|(?P<punct>[,|()+\-~{}]))')


class Token:
    def __init__(self, kind, value, where):
        self.kind, self.value, self.where = kind, value, where

    def __repr__(self):
        return f'{self.value!r}'


def tokenize(lines):
    tokens = []
    for path, number, text in lines:
        where = f'{path}:{number}'
        position = 0
        while position < len(text):
            match = TOKEN.match(text, position)
            if not match or match.end() == position:
                if text[position:].strip() == '':
                    break
                raise CompileError(f'{where}: cannot read {text[position:]!r}')
            kind = match.lastgroup
            tokens.append(Token(kind, match.group(kind), where))
            position = match.end()
    return tokens


def unquote(token):
    body = token.value[1:-1]
    escapes = {'n': '\n', 't': '\t', 'r': '\r', '"': '"', '\\': '\\', '0': '\0', 'a': '\a'}
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == '\\' and i + 1 < len(body):
            out.append(escapes.get(body[i + 1], '\\' + body[i + 1]))
            i += 2
        elif c == '"' and i + 1 < len(body) and body[i + 1] == '"':
            out.append('"')
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


class Parser:
    def __init__(self, tokens, defines):
        self.tokens, self.position, self.defines = tokens, 0, defines

    def peek(self, offset=0):
        index = self.position + offset
        return self.tokens[index] if index < len(self.tokens) else None

    def next(self):
        token = self.peek()
        if token is None:
            raise CompileError('the script ends too early')
        self.position += 1
        return token

    def expect(self, value):
        token = self.next()
        if token.value.upper() != value.upper():
            raise CompileError(f'{token.where}: expected {value}, found {token.value}')
        return token

    def accept(self, value):
        token = self.peek()
        if token is not None and token.kind in ('punct', 'name') and token.value.upper() == value.upper():
            self.position += 1
            return True
        return False

    def string(self):
        token = self.next()
        if token.kind != 'string':
            raise CompileError(f'{token.where}: expected a string, found {token.value}')
        return unquote(token)

    # expression := term (('|' | '+' | '-') term)*; term := number | name | '-' term | '~' term | '(' expr ')'
    def expression(self):
        value = self.term()
        while self.peek() is not None and self.peek().kind == 'punct' and self.peek().value in '|+-':
            op = self.next().value
            right = self.term()
            value = value | right if op == '|' else value + right if op == '+' else value - right
        return value

    def term(self):
        token = self.next()
        if token.kind == 'number':
            return int(token.value, 16 if token.value[:2].lower() == '0x' else 10)
        if token.kind == 'punct' and token.value == '-':
            return -self.term()
        if token.kind == 'punct' and token.value == '~':
            return ~self.term()
        if token.kind == 'punct' and token.value == '(':
            value = self.expression()
            self.expect(')')
            return value
        if token.kind == 'name' and token.value in self.defines:
            return self.macro(token)
        raise CompileError(f'{token.where}: {token.value} is not a number or a known constant')

    def macro(self, token, depth=0):
        if depth > 16:
            raise CompileError(f'{token.where}: {token.value} defines itself')
        inner = tokenize([(token.where, 0, self.defines[token.value])])
        sub = Parser(inner, self.defines)
        value = sub.expression()
        if sub.peek() is not None:
            raise CompileError(f'{token.where}: {token.value} is not a plain number')
        return value

    def at_expression_end(self):
        token = self.peek()
        return token is None or (token.kind == 'punct' and token.value == ',')


# [SECTION] Resources

def utf16(text):
    return text.encode('utf-16-le') + b'\0\0'


def name_or_ordinal(value):
    if isinstance(value, int):
        return struct.pack('<HH', 0xFFFF, value & 0xFFFF)
    return utf16(value)


def pad4(data):
    return data + b'\0' * (-len(data) % 4)


def word(value):
    return value & 0xFFFF


def dword(value):
    return value & 0xFFFFFFFF


def resource_id(parser):
    token = parser.peek()
    if token.kind == 'name' and token.value not in parser.defines:
        raise CompileError(f'{token.where}: resource {token.value} must be named by a number')
    value = parser.expression()
    if not 0 < value <= 0xFFFF:
        raise CompileError(f'{token.where}: resource number {value} is out of range')
    return value


def read_icon(path, where):
    """The images of an .ico file, as (directory entry without offset, image bytes)."""
    try:
        with open(path, 'rb') as ico:
            data = ico.read()
    except OSError as error:
        raise CompileError(f'{where}: {error}')
    if len(data) < 6:
        raise CompileError(f'{where}: {path} is not an icon file')
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    if reserved != 0 or kind != 1 or count == 0 or len(data) < 6 + 16 * count:
        raise CompileError(f'{where}: {path} is not an icon file')
    images = []
    for i in range(count):
        width, height, colours, res, planes, bits, size, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        if offset + size > len(data):
            raise CompileError(f'{where}: image {i} of {path} runs past the end of the file')
        images.append(((width, height, colours, res, planes, bits, size), data[offset:offset + size]))
    return images


class Compiler:
    def __init__(self, parser, script_dir, include_dirs):
        self.p = parser
        self.script_dir, self.include_dirs = script_dir, include_dirs
        self.language = DEFAULT_LANGUAGE
        self.resources = {}  # (type, id) -> (language, bytes)
        self.strings = {}    # string id -> (language, text)
        self.next_icon = 1

    def add(self, kind, number, data, where):
        if (kind, number) in self.resources:
            raise CompileError(f'{where}: {TYPE_NAMES[kind]} {number} is defined twice')
        self.resources[(kind, number)] = (self.language, data)

    def find_file(self, name, where):
        for directory in [self.script_dir] + self.include_dirs:
            candidate = os.path.join(directory, name)
            if os.path.isfile(candidate):
                return candidate
        raise CompileError(f'{where}: cannot find {name}')

    def run(self):
        while self.p.peek() is not None:
            token = self.p.peek()
            upper = token.value.upper()
            if token.kind == 'name' and upper == 'LANGUAGE':
                self.p.next()
                primary = self.p.expression()
                self.p.expect(',')
                sub = self.p.expression()
                self.language = word((sub << 10) | primary)
            elif token.kind == 'name' and upper == 'STRINGTABLE':
                self.p.next()
                self.stringtable()
            else:
                where = token.where
                number = resource_id(self.p)
                kind = self.p.next()
                if kind.value.upper() == 'ICON':
                    self.icon(number, self.p.string(), where)
                elif kind.value.upper() == 'DIALOG':
                    self.dialog(number, where)
                else:
                    raise CompileError(f'{kind.where}: resource type {kind.value} is not understood')
        self.string_blocks()
        return self.resources

    def memory_options(self):
        while self.p.peek() is not None and self.p.peek().value.upper() in (
                'PRELOAD', 'LOADONCALL', 'MOVEABLE', 'FIXED', 'PURE', 'IMPURE', 'DISCARDABLE'):
            self.p.next()  # placement hints from 16-bit Windows: no effect on the data

    def stringtable(self):
        self.memory_options()
        if not (self.p.accept('BEGIN') or self.p.accept('{')):
            raise CompileError(f'{self.p.peek().where}: STRINGTABLE needs BEGIN')
        while not (self.p.accept('END') or self.p.accept('}')):
            where = self.p.peek().where
            number = self.p.expression()
            self.p.accept(',')
            if not 0 <= number <= 0xFFFF:
                raise CompileError(f'{where}: string number {number} is out of range')
            if number in self.strings:
                raise CompileError(f'{where}: string {number} is defined twice')
            self.strings[number] = (self.language, self.p.string())

    def string_blocks(self):
        # Strings travel in blocks of 16: block n + 1 holds strings 16n .. 16n + 15,
        # each as a length and UTF-16 characters without a terminator.
        for block in sorted({number // 16 for number in self.strings}):
            data, language = b'', DEFAULT_LANGUAGE
            for number in range(block * 16, block * 16 + 16):
                entry = self.strings.get(number)
                text = entry[1] if entry else ''
                if entry:
                    language = entry[0]
                encoded = text.encode('utf-16-le')
                data += struct.pack('<H', len(encoded) // 2) + encoded
            self.resources[(RT_STRING, block + 1)] = (language, data)

    def icon(self, number, file_name, where):
        images = read_icon(self.find_file(file_name, where), where)
        group = struct.pack('<HHH', 0, 1, len(images))
        for (width, height, colours, res, planes, bits, size), image in images:
            image_id = self.next_icon
            self.next_icon += 1
            self.add(RT_ICON, image_id, image, where)
            group += struct.pack('<BBBBHHIH', width, height, colours, res, planes, bits, size, image_id)
        self.add(RT_GROUP_ICON, number, group, where)

    def dialog(self, number, where):
        self.memory_options()
        x, y, cx, cy = self.four_numbers()
        style, ex_style, caption, font, menu, klass = DEFAULT_DIALOG_STYLE, 0, None, None, 0, 0
        while not (self.p.accept('BEGIN') or self.p.accept('{')):
            option = self.p.next()
            upper = option.value.upper()
            if upper == 'STYLE':
                style = self.p.expression()
            elif upper == 'EXSTYLE':
                ex_style = self.p.expression()
            elif upper == 'CAPTION':
                caption = self.p.string()
            elif upper == 'FONT':
                size = self.p.expression()
                self.p.expect(',')
                font = (size, self.p.string())
            elif upper == 'MENU':
                menu = self.p.expression()
            elif upper == 'CLASS':
                klass = self.p.string() if self.p.peek().kind == 'string' else self.p.expression()
            else:
                raise CompileError(f'{option.where}: dialog option {option.value} is not understood')
        if caption is not None:
            style |= WS_CAPTION   # as the resource compilers do: a caption needs a title bar
        if font is not None:
            style |= DS_SETFONT

        controls = []
        while not (self.p.accept('END') or self.p.accept('}')):
            controls.append(self.control())

        data = struct.pack('<IIHhhhh', dword(style), dword(ex_style), len(controls), x, y, cx, cy)
        data += name_or_ordinal(menu) if menu else b'\0\0'
        data += name_or_ordinal(klass) if klass else b'\0\0'
        data += utf16(caption or '')
        if style & DS_SETFONT:
            data += struct.pack('<H', word(font[0] if font else 8)) + utf16(font[1] if font else 'MS Sans Serif')
        for control in controls:
            data = pad4(data) + control
        self.add(RT_DIALOG, number, data, where)

    def four_numbers(self):
        values = [self.p.expression()]
        for _ in range(3):
            self.p.expect(',')
            values.append(self.p.expression())
        return values

    def control(self):
        keyword = self.p.next()
        if keyword.value.upper() != 'CONTROL':
            raise CompileError(f'{keyword.where}: only CONTROL statements are understood in a dialog, '
                               f'not {keyword.value}')
        if self.p.peek().kind == 'string':
            text = self.p.string()
        else:
            text = self.p.expression()  # a number: a resource the control shows (an icon)
        self.p.expect(',')
        control_id = self.p.expression()
        self.p.expect(',')
        klass_token = self.p.next()
        if klass_token.kind != 'string':
            raise CompileError(f'{klass_token.where}: the control class must be a string')
        klass = unquote(klass_token)
        if klass.upper() in KNOWN_CLASSES:
            klass = klass.upper()
        self.p.expect(',')
        style = self.p.expression()
        self.p.expect(',')
        x, y, cx, cy = self.four_numbers()
        ex_style = 0
        if self.p.accept(','):
            ex_style = self.p.expression()
        data = struct.pack('<IIhhhhH', dword(style), dword(ex_style), x, y, cx, cy, word(control_id))
        data += name_or_ordinal(klass) + name_or_ordinal(text) + struct.pack('<H', 0)  # no creation data
        return data


def compile_script(script, include_dirs, constant_headers):
    constants = {}
    for header in constant_headers:
        constants.update(read_constants(header))
    pre = Preprocessor(include_dirs, constants)
    lines = pre.run(script)
    parser = Parser(tokenize(lines), pre.defines)
    return Compiler(parser, os.path.dirname(os.path.abspath(script)), include_dirs).run()


# [SECTION] Output

def write_cpp(resources, script, out_path):
    lines = [
        f'// Generated by scripts/rc-to-cpp.py from {os.path.basename(script)}: do not edit.',
        '// The program\'s resources in the layout Windows keeps them in (see win32/resource_table.h).',
        '#include "win32/resource_table.h"',
        '',
        'namespace {',
        '',
    ]
    entries = []
    for (kind, number), (language, data) in sorted(resources.items()):
        name = f'kType{kind}Id{number}'
        lines.append(f'// {TYPE_NAMES[kind]} {number}, language 0x{language:04X}, {len(data)} bytes')
        lines.append(f'alignas(4) const BYTE {name}[] = {{')
        for start in range(0, len(data), 16):
            lines.append('    ' + ', '.join(f'0x{b:02X}' for b in data[start:start + 16]) + ',')
        lines.append('};')
        lines.append('')
        entries.append(f'    {{{kind}, {number}, 0x{language:04X}, {name}, sizeof({name})}},')
    lines.append('const ResourceEntry kEntries[] = {')
    lines += entries
    lines.append('};')
    lines.append('')
    lines.append('}  // namespace')
    lines.append('')
    lines.append('const ResourceTable theModuleResources = {kEntries, sizeof(kEntries) / sizeof(kEntries[0])};')
    text = '\n'.join(lines) + '\n'
    # Rewrite only when the content changed, so an unchanged script rebuilds nothing.
    if os.path.exists(out_path):
        with open(out_path, encoding='utf-8') as old:
            if old.read() == text:
                return
    with open(out_path, 'w', encoding='utf-8') as out:
        out.write(text)


def read_res(path):
    """(type, id) -> (language, bytes) of a .res file's numbered resources."""
    with open(path, 'rb') as res:
        data = res.read()
    resources, offset = {}, 0

    def name_at(position):
        if struct.unpack_from('<H', data, position)[0] == 0xFFFF:
            return struct.unpack_from('<H', data, position + 2)[0], position + 4
        end = position
        while struct.unpack_from('<H', data, end)[0] != 0:
            end += 2
        return data[position:end].decode('utf-16-le'), end + 2

    while offset + 8 <= len(data):
        size, header_size = struct.unpack_from('<II', data, offset)
        kind, position = name_at(offset + 8)
        number, position = name_at(position)
        position += -(position - offset) % 4
        _, _, language = struct.unpack_from('<IHH', data, position)
        body = data[offset + header_size:offset + header_size + size]
        if size or kind:  # the first, empty entry only marks the file as 32-bit
            resources[(kind, number)] = (language, body)
        offset += header_size + size
        offset += -offset % 4
    return resources


def compare(mine, theirs):
    problems = []
    for key in sorted(set(mine) | set(theirs), key=str):
        kind, number = key
        label = f'{TYPE_NAMES.get(kind, f"type {kind}")} {number}'
        if key not in theirs:
            problems.append(f'{label}: only in the host table')
        elif key not in mine:
            problems.append(f'{label}: only in the .res file')
        elif mine[key] != theirs[key]:
            (lang_a, a), (lang_b, b) = mine[key], theirs[key]
            if lang_a != lang_b:
                problems.append(f'{label}: language 0x{lang_a:04X} here, 0x{lang_b:04X} in the .res file')
            if a != b:
                first = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
                problems.append(f'{label}: {len(a)} bytes here, {len(b)} in the .res file, first difference '
                                f'at byte {first}')
    return problems


def main():
    arguments = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    arguments.add_argument('script')
    arguments.add_argument('-I', dest='include', action='append', default=[])
    arguments.add_argument('--constants', action='append', default=[])
    group = arguments.add_mutually_exclusive_group(required=True)
    group.add_argument('-o', dest='output')
    group.add_argument('--compare-res')
    options = arguments.parse_args()
    try:
        resources = compile_script(options.script, options.include, options.constants)
        if options.output:
            write_cpp(resources, options.script, options.output)
            return 0
        problems = compare(resources, read_res(options.compare_res))
    except (CompileError, OSError, struct.error) as error:
        print(f'rc-to-cpp: {error}', file=sys.stderr)
        return 1
    for problem in problems:
        print(f'rc-to-cpp: {problem}', file=sys.stderr)
    if not problems:
        print(f'rc-to-cpp: {len(resources)} resources, the same bytes as {options.compare_res}')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
