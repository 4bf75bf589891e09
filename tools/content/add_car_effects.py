#!/usr/bin/env python3
"""Gives a car its effects and lights: writes content/templates/cars/effects/<Car>Effects.json (visual
effects, car lights, the extra lamps: tail, turn and reversing lamps placed on the body's surface) and
turns the car template's own head and tail lamps into breakable lights with their light sources.

    tools/content/add_car_effects.py content/templates/cars/SportsCoupe.json

The car template is edited in place and only where the lamps and the effects child go, so the rest of
the file keeps its layout. Running it on a car that already has effects stops with a message.
"""
import json
import math
import os
import re
import sys


def dumps(obj):
    """Two-space JSON with short lists (numbers, a few names) on one line, as the hand-written files are."""
    text = json.dumps(obj, indent=2)
    return re.sub(r'\[\n\s*([^\[\]{}]*?)\n\s*\]',
                  lambda m: '[' + ', '.join(x.strip() for x in m.group(1).split(',\n')) + ']', text)


def fmt(obj, indent):
    text = dumps(obj)
    pad = ' ' * indent
    return '\n'.join(pad + line for line in text.split('\n'))


class Surface:
    """The CarBody generator's surface (engine/render/MeshGenerators.cpp), enough to find where a lamp
    sits on the nose or the tail."""

    def __init__(self, p):
        d = dict(length=4.2, width=1.8, groundClearance=0.25, beltHeight=0.95, hoodHeight=0.98, roofHeight=1.45,
                 bootHeight=1.02, roofWidth=1.35, windscreenBase=0.75, roofFront=0.05, roofRear=-0.95,
                 bootStart=-1.55)
        d.update(p)
        self.s = d
        self.halfL, self.halfW, self.roofHalfW = d['length'] / 2, d['width'] / 2, d['roofWidth'] / 2

    @staticmethod
    def smooth(a, b, t):
        t = min(max(t, 0.0), 1.0)
        t = t * t * (3 - 2 * t)
        return a + (b - a) * t

    def top(self, z):
        s, hl = self.s, self.halfL
        if z > s['windscreenBase']:
            return self.smooth(s['hoodHeight'] - 0.12, s['hoodHeight'], (hl - z) / (hl - s['windscreenBase']))
        if z > s['roofFront']:
            return self.smooth(s['hoodHeight'], s['roofHeight'], (s['windscreenBase'] - z) / (s['windscreenBase'] - s['roofFront']))
        if z > s['roofRear']:
            return s['roofHeight']
        if z > s['bootStart']:
            return self.smooth(s['roofHeight'], s['bootHeight'], (s['roofRear'] - z) / (s['roofRear'] - s['bootStart']))
        return self.smooth(s['bootHeight'], s['bootHeight'] - 0.06, (s['bootStart'] - z) / (s['bootStart'] + hl))

    def point(self, t, a):
        s = self.s
        z = -self.halfL + t * s['length']
        e = abs(2 * t - 1)
        end = max(0.0, 1 - e ** 6) ** (1 / 6)
        ytop, ybot = self.top(z), s['groundClearance']
        ymid = (ytop + ybot) / 2
        ca, sa = math.cos(a), math.sin(a)
        px = math.copysign(abs(ca) ** 0.35, ca)
        py = math.copysign(abs(sa) ** 0.35, sa)
        y = ybot + (py + 1) / 2 * (ytop - ybot)
        w = self.halfW
        if y > s['beltHeight'] and ytop > s['beltHeight'] + 1e-3:
            w = self.smooth(self.halfW, self.roofHalfW, (y - s['beltHeight']) / (ytop - s['beltHeight']))
        y = ymid + (y - ymid) * (0.35 + 0.65 * end)
        return px * w * end, y, z

    def end_z(self, x, y, front):
        """z of the nose (front) or tail surface at (x, y), right side (x >= 0)."""
        steps = 4000
        for i in range(steps + 1):
            t = 1 - i / steps * 0.3 if front else i / steps * 0.3
            lo, hi = -math.pi / 2 + 1e-4, math.pi / 2 - 1e-4
            for _ in range(40):
                mid = (lo + hi) / 2
                if self.point(t, mid)[1] < y:
                    lo = mid
                else:
                    hi = mid
            px, py, pz = self.point(t, (lo + hi) / 2)
            if abs(py - y) < 0.01 and px >= x:
                return pz
        return self.halfL if front else -self.halfL


def particles(**fields):
    base = {'type': 'ParticleSystem', 'playOnAwake': False, 'looping': False, 'emissionRate': 0}
    base.update(fields)
    return base


def lamp(name, pos, rot, mesh, light_type, off_mat, on_mat, soft, intensity, health=20, children=None,
         light_go=None):
    comps = [
        {'type': 'MeshFilter', 'mesh': mesh},
        {'type': 'MeshRenderer', 'materials': [off_mat]},
        light_object(light_type, on_mat, soft, intensity, health, light_go),
    ]
    node = {'name': name, 'transform': {'position': pos, 'rotation': rot}, 'components': comps}
    if children:
        node['children'] = children
    return node


def light_object(light_type, on_mat, soft, intensity, health, light_go):
    c = {'type': 'LightObject', 'Health': health, 'BrokenGlassMaterial': 'materials/cars/LampBroken',
         'SoundShardsType': 'Easy', 'CarLightType': light_type, 'OnLightMaterial': on_mat,
         'IsSoftSwitch': soft, 'Intensity': intensity}
    if light_go:
        c['LightGO'] = light_go
    return c


def main(path):
    src = open(path).read()
    car = json.loads(src)
    name = car['name']
    if '"LightObject"' in src:
        sys.exit(f'{path}: the lamps are lights already')
    body = json.load(open(f'content/meshes/cars/{name}Body.json'))['params']
    surface = Surface(body)
    lamps = {}

    def find(node, prefix=''):
        for ch in node.get('children', []):
            p = prefix + '/' + ch['name']
            lamps[ch['name']] = (p, ch)
            find(ch, p)
    find(car, name)
    head = lamps['HeadlightR'][1]['transform']['position']
    tail = lamps['TailLightR'][1]['transform']['position']
    engine_pos = lamps['Engine'][1]['transform']['position']
    hx, hy, hz = head
    tx, ty, tz = tail
    hw = body['width'] / 2

    # --- the car's own lamps become lights ---
    beam = {'name': 'Beam', 'active': False, 'transform': {'position': [0, 0, 0.06], 'rotation': [5, 0, 0]},
            'components': [{'type': 'Light', 'lightType': 'Spot', 'color': [1.0, 0.95, 0.85, 1], 'intensity': 16,
                            'range': 45, 'spotAngle': 56}]}
    glow = {'name': 'Glow', 'active': False, 'transform': {'position': [0, 0, 0.12]},
            'components': [{'type': 'Light', 'lightType': 'Point', 'color': [1.0, 0.08, 0.04, 1], 'intensity': 1.2,
                            'range': 3.5}]}
    for side in 'LR':
        for lamp_name, mat, comp, child in (
                (f'Headlight{side}', 'materials/cars/Headlamp',
                 light_object('Main', 'materials/cars/HeadlampOn', False, 2, 20, f'{lamps[f"Headlight{side}"][0]}/Beam'), beam),
                (f'TailLight{side}', 'materials/cars/TailLamp',
                 light_object('Brake', 'materials/cars/BrakeLampOn', True, 3.2, 15, f'{lamps[f"TailLight{side}"][0]}/Glow'), glow)):
            i = src.index(f'"name": "{lamp_name}"')
            old = f'"materials": ["{mat}"]\n            }}\n          ]'
            j = src.index(old, i)
            new = (f'"materials": ["{mat}"]\n            }},\n' + fmt(comp, 12) + '\n          ],\n'
                   '          "children": [\n' + fmt(child, 12) + '\n          ]')
            src = src[:j] + new + src[j + len(old):]

    # --- the effects child ---
    root = 'Effects'
    small = 'meshes/cars/SmallLamp'
    front_y = round(hy - 0.02, 3)
    turn_fx = round(min(hx + 0.2, hw - 0.16), 3)
    tail_ix = round(tx - 0.17, 3)
    turn_rx = round(min(tx + 0.17, hw - 0.14), 3)
    rev_y = round(ty - 0.13, 3)
    # Lens centres a centimetre inside the surface, so the domed lens stands just proud of it.
    fz = lambda x, y: round(surface.end_z(x, y, True) - 0.01, 3)
    rz = lambda x, y: round(surface.end_z(x, y, False) + 0.01, 3)
    children = [
        {'name': 'SkidMark', 'components': [{'type': 'TrailRenderer', 'time': 12, 'startWidth': 0.21, 'endWidth': 0.21,
                                              'startColor': [0.04, 0.04, 0.04, 0.8], 'endColor': [0.04, 0.04, 0.04, 0.0],
                                              'minVertexDistance': 0.2, 'alignment': 'Ground'}]},
        {'name': 'Sparks', 'components': [particles(duration=0.08, emissionRate=350, startLifetime=0.45, startSpeed=5,
                                                    startSize=0.07, startColor=[1.0, 0.72, 0.3, 1], gravityModifier=1.0,
                                                    shapeAngle=70, maxParticles=90, drag=1.5, additive=True)]},
        {'name': 'Debris', 'components': [particles(duration=0.12, emissionRate=300, startLifetime=1.4, startSpeed=3,
                                                    startSize=0.35, sizeOverLifetime=3, startColor=[0.55, 0.52, 0.48, 0.5],
                                                    gravityModifier=0.05, shapeAngle=80, maxParticles=40, drag=2)]},
    ]
    exhaust, backfire, boost = [], [], []
    pipe_y = round(body['groundClearance'] + 0.08, 3)
    pipe_z = round(surface.end_z(0.45, pipe_y + 0.05, False) - 0.05, 3)
    for side, sx in (('L', -1), ('R', 1)):
        pos = [round(sx * 0.45, 3), pipe_y, pipe_z]
        children.append({'name': f'Exhaust{side}', 'transform': {'position': pos, 'rotation': [-8, 180, 0]},
                         'components': [particles(startLifetime=1.6, startSpeed=1.4, startSize=0.12, sizeOverLifetime=5,
                                                  startColor=[0.62, 0.63, 0.66, 0.16], gravityModifier=-0.015,
                                                  shapeAngle=12, maxParticles=110, drag=1.2)]})
        children.append({'name': f'Backfire{side}', 'transform': {'position': pos, 'rotation': [0, 180, 0]},
                         'components': [particles(startLifetime=0.14, startSpeed=3, startSize=0.55, sizeOverLifetime=1.6,
                                                  startColor=[1.0, 0.5, 0.12, 1], shapeAngle=5, maxParticles=6,
                                                  additive=True)]})
        children.append({'name': f'Boost{side}', 'transform': {'position': pos, 'rotation': [0, 180, 0]},
                         'components': [particles(startLifetime=0.12, startSpeed=6, startSize=0.3, sizeOverLifetime=0.5,
                                                  startColor=[0.45, 0.6, 1.0, 0.9], shapeAngle=4, maxParticles=30,
                                                  additive=True)]})
        exhaust.append(f'{root}/Exhaust{side}')
        backfire.append(f'{root}/Backfire{side}')
        boost.append(f'{root}/Boost{side}')
    smoke_pos = [0, round(engine_pos[1] + 0.4, 3), engine_pos[2]]
    for level, rate, colour, size in (('75', 5, [0.8, 0.8, 0.8, 0.22], 0.35), ('50', 12, [0.45, 0.45, 0.47, 0.35], 0.45),
                                      ('25', 22, [0.14, 0.14, 0.14, 0.36], 0.55)):
        children.append({'name': f'EngineSmoke{level}', 'transform': {'position': smoke_pos, 'rotation': [-90, 0, 0]},
                         'components': [{'type': 'ParticleSystem', 'looping': True, 'playOnAwake': True, 'emissionRate': rate,
                                         'startLifetime': 2.6, 'startSpeed': 1.1, 'startSize': size, 'sizeOverLifetime': 5,
                                         'startColor': colour, 'gravityModifier': -0.03, 'shapeAngle': 18,
                                         'shapeRadius': 0.25, 'maxParticles': 80, 'drag': 0.6}]})
    for side, sx in (('L', -1), ('R', 1)):
        turn = 'TurnLeft' if side == 'L' else 'TurnRight'
        children += [
            lamp(f'TurnFront{side}', [round(sx * turn_fx, 3), front_y, fz(turn_fx, front_y)], [0, 0, 0], small, turn,
                 'materials/cars/TurnLamp', 'materials/cars/TurnLampOn', True, 3.0, 10),
            lamp(f'TurnRear{side}', [round(sx * turn_rx, 3), ty, rz(turn_rx, ty)], [0, 180, 0], small, turn,
                 'materials/cars/TurnLamp', 'materials/cars/TurnLampOn', True, 3.0, 10),
            lamp(f'TailLamp{side}', [round(sx * tail_ix, 3), ty, rz(tail_ix, ty)], [0, 180, 0], small, 'Main',
                 'materials/cars/TailLamp', 'materials/cars/BrakeLampOn', True, 0.55, 10),
            lamp(f'Reverse{side}', [round(sx * tail_ix, 3), rev_y, rz(tail_ix, rev_y)], [0, 180, 0], small, 'Reverse',
                 'materials/cars/ReverseLamp', 'materials/cars/ReverseLampOn', False, 2, 10,
                 children=[{'name': 'Light', 'active': False, 'transform': {'position': [0, 0, 0.1]},
                            'components': [{'type': 'Light', 'lightType': 'Point', 'color': [1, 1, 1, 1],
                                            'intensity': 0.8, 'range': 4}]}],
                 light_go=f'{root}/Reverse{side}/Light'),
        ]
    effects = {
        'name': root,
        'components': [
            {'type': 'CarVFX', 'TrailRef': f'{root}/SkidMark', 'DefaultCollisionParticles': f'{root}/Sparks',
             'CollisionParticlesList': [{'Particles': f'{root}/Debris', 'CollisionLayer': -1,
                                         'MinMagnitudeCollision': 6, 'MaxMagnitudeCollision': 1000}],
             'ExhaustParticles': exhaust, 'BackFireParticles': backfire,
             'BoostParticles': boost if next(c for c in car['components'] if c['type'] == 'CarController').get('Engine', {}).get('EnableBoost') else [],
             'EngineHealth75Particles': f'{root}/EngineSmoke75', 'EngineHealth50Particles': f'{root}/EngineSmoke50',
             'EngineHealth25Particles': f'{root}/EngineSmoke25'},
            {'type': 'CarLighting'},
        ],
        'children': children,
    }
    os.makedirs('content/templates/cars/effects', exist_ok=True)
    with open(f'content/templates/cars/effects/{name}Effects.json', 'w') as f:
        f.write(dumps(effects) + '\n')

    # The effects child goes last among the car's children.
    i = src.rindex('\n  ]\n}')
    src = src[:i] + ',\n' + fmt({'name': 'Effects', 'template': f'templates/cars/effects/{name}Effects'}, 4) + src[i:]
    json.loads(src)
    with open(path, 'w') as f:
        f.write(src)


if __name__ == '__main__':
    for p in sys.argv[1:]:
        main(p)
