#!/usr/bin/env python3
"""Adds the damage set-up (deformable hull, engine part, glass, detachable panels, lamps) to a car
template that has none yet. Edits the file's text in place so its hand formatting stays as it is.

    tools/content/add_car_damage.py content/templates/cars/Hatchback.json

The panel meshes it names live in content/meshes/cars/<Car><Part>.json and are edited by hand."""
import json, re, sys

def fmt(obj, indent):
    text = json.dumps(obj, indent=2)
    # Short numeric arrays on one line, as the templates write them.
    text = re.sub(r'\[\s+([-0-9.e,\s]+?)\s+\]', lambda m: '[' + ', '.join(x.strip() for x in m.group(1).split(',')) + ']', text)
    text = re.sub(r'\[\s+("[^"\n]*")\s+\]', r'[\1]', text)
    return '\n'.join(' ' * indent + line for line in text.splitlines())

def main(path):
    src = open(path).read()
    car = json.loads(src)
    name = car['name']
    if 'VehicleDamageController' in src:
        sys.exit(f'{path}: already has a damage controller')
    panels = {k: json.load(open(f'content/meshes/cars/{name}{k}.json'))['params']
              for k in ('Bonnet', 'BootLid', 'FrontBumper', 'RearBumper', 'DoorL', 'DoorR')}
    body = json.load(open(f'content/meshes/cars/{name}Body.json'))['params']
    hl, hw, hood = body['length'] / 2, body['width'] / 2, body['hoodHeight']
    paint = f'materials/cars/{name}Paint'

    # The root's box gives way to the deformable hull.
    src, n = re.subn(r'\n    \{\n      "type": "BoxCollider",\n(?:      .*\n)*?    \},', '', src, count=1)
    assert n == 1, 'root BoxCollider not found'
    src = src.replace(f'"FirstPersonCameraPos": "{name}/FirstPersonCameraPos",',
                      f'"FirstPersonCameraPos": "{name}/FirstPersonCameraPos",\n      "EngineDamageableObject": "{name}/Engine",', 1)
    controller = {
        'type': 'VehicleDamageController',
        'DamageFactor': 1.5, 'MaxDeformRadiusInMaxMag': 2.4, 'DeformMultiplier': 1.0,
        'DamageDistanceCurve': [[0, 1, 0, 0], [1, 0, 0, 0]],
        'IgnoreFindInChildsMeshesAndColliders': [f'{name}/Wheels'],
    }
    i = src.index('\n  ],\n  "children": [')
    src = src[:i] + ',\n' + fmt(controller, 4) + src[i:]

    # The hull is the car's collider, so the level's gates must see it as the player's.
    hull_engine = [
        {'name': 'Hull', 'tag': 'Player', 'components': [{'type': 'MeshFilter', 'mesh': f'meshes/cars/{name}Hull'},
                                        {'type': 'MeshCollider', 'convex': True}]},
        {'name': 'Engine', 'transform': {'position': [0, round(hood - 0.35, 3), round(hl - 0.75, 3)]},
         'components': [{'type': 'DamageableObject', 'Health': 100}]},
    ]
    i = src.index('    {\n      "name": "Body",')
    src = src[:i] + ',\n'.join(fmt(o, 4) for o in hull_engine) + ',\n' + src[i:]

    def shards(path):
        return {'name': 'Shards', 'components': [{
            'type': 'ParticleSystem', 'looping': False, 'duration': 0.2, 'emissionRate': 160,
            'startLifetime': 1.2, 'startSpeed': 2.5, 'startSize': 0.05, 'startColor': [0.85, 0.9, 0.95, 0.9],
            'gravityModifier': 1.0, 'shapeAngle': 60, 'shapeRadius': 0.4, 'maxParticles': 60}]}
    for pane, health, sound in (('Windscreen', 40, 'Hard'), ('RearWindow', 40, 'Medium')):
        block = f'"materials": ["materials/cars/Glass"]\n            }}\n          ]'
        start = src.index(f'"name": "{pane}"')
        j = src.index(block, start) + len(block)
        glass = {'type': 'GlassDO', 'Health': health, 'BrokenGlassMaterial': 'materials/cars/GlassBroken',
                 'ShardsParticles': f'{name}/Body/{pane}/Shards', 'SoundShardsType': sound}
        k = j - len('\n          ]')
        src = src[:k] + ',\n' + fmt(glass, 12) + src[k:j] + ',\n          "children": [\n' + fmt(shards(pane), 12) + '\n          ]' + src[j:]

    def panel(part, mass, loose, brk, joints, points, children=None, collider=None):
        p = panels[part]
        o = {'name': part, 'transform': {'position': [p['pivotX'], p['pivotY'], p['pivotZ']]},
             'components': [{'type': 'MeshFilter', 'mesh': f'meshes/cars/{name}{part}'},
                            {'type': 'MeshRenderer', 'materials': [paint]},
                            # Off while attached, so the car's own shape is the hull alone; on once it comes off.
                            dict({'type': 'BoxCollider', 'enabled': False}, **collider),
                            {'type': 'DetachableObject', 'Mass': mass, 'LooseForce': loose, 'BreakForce': brk,
                             'Joints': joints, 'DamageCheckPoints': points}]}
        if children:
            o['children'] = children
        return o
    lenB = round(panels['Bonnet']['zTo'] - panels['Bonnet']['zFrom'], 3)
    lenK = round(panels['BootLid']['zTo'] - panels['BootLid']['zFrom'], 3)
    lenD = round(panels['DoorR']['zTo'] - panels['DoorR']['zFrom'], 3)
    hD = round(panels['DoorR']['yTo'] - panels['DoorR']['yFrom'], 3)
    w = round(body['width'] - 0.3, 3)
    def hinge(anchor, axis, lo, hi, **extra):
        return dict({'hingeAnchor': anchor, 'hingeAxis': axis, 'useLimits': True, 'minLimit': lo, 'maxLimit': hi}, **extra)
    windy = {'UseDetachSpeed': True, 'springTargetPositionMaxSpeed': -70, 'springForceMaxSpeed': 400,
             'maxDetachSpeed': 22, 'carDirection': 1, 'DetachTime': 2}
    def side_window(side):
        p = json.load(open(f'content/meshes/cars/{name}SideWindow{side}.json'))['params']
        return {'name': f'SideWindow{side}', 'components': [
            {'type': 'MeshFilter', 'mesh': f'meshes/cars/{name}SideWindow{side}'},
            {'type': 'MeshRenderer', 'materials': ['materials/cars/Glass']},
            {'type': 'GlassDO', 'Health': 30, 'SoundShardsType': 'Easy'}]}
    parts = [
        panel('Bonnet', 12, 45, 6000, [hinge([0, 0, 0], [1, 0, 0], -75, 3, **windy)],
              [[0, 0, round(lenB * 0.35, 3)], [0, 0, lenB], [-0.5, 0, round(lenB * 0.8, 3)], [0.5, 0, round(lenB * 0.8, 3)]],
              collider={'center': [0, -0.05, round(lenB / 2, 3)], 'size': [w, 0.1, lenB]}),
        panel('BootLid', 9, 45, 5000, [hinge([0, 0, 0], [1, 0, 0], -3, 75)],
              [[0, 0, -lenK], [-0.5, 0, -lenK], [0.5, 0, -lenK]],
              collider={'center': [0, -0.05, round(lenK / 2, 3)], 'size': [w, 0.1, -lenK]}),  # the lid runs rearward: lenK < 0
        panel('FrontBumper', 6, 25, 2500,
              [hinge([round(-hw + 0.1, 3), 0, 0.15], [0, 0, 1], -70, 70), hinge([round(hw - 0.1, 3), 0, 0.15], [0, 0, 1], -70, 70)],
              [[0, 0, 0.3], [-0.6, 0, 0.2], [0.6, 0, 0.2]],
              collider={'center': [0, -0.1, 0.15], 'size': [body['width'], 0.3, 0.3]}),
        panel('RearBumper', 6, 25, 2500,
              [hinge([round(-hw + 0.1, 3), 0, -0.15], [0, 0, 1], -70, 70), hinge([round(hw - 0.1, 3), 0, -0.15], [0, 0, 1], -70, 70)],
              [[0, 0, -0.3], [-0.6, 0, -0.2], [0.6, 0, -0.2]],
              collider={'center': [0, -0.1, -0.15], 'size': [body['width'], 0.3, 0.3]}),
        panel('DoorL', 20, 60, 8000, [hinge([0, 0, 0], [0, 1, 0], -2, 70)],
              [[0, 0, round(-lenD * 0.4, 3)], [0, 0.15, round(-lenD * 0.85, 3)]], [side_window('L')],
              collider={'center': [0.05, 0, round(-lenD / 2, 3)], 'size': [0.1, hD, lenD]}),
        panel('DoorR', 20, 60, 8000, [hinge([0, 0, 0], [0, 1, 0], -70, 2)],
              [[0, 0, round(-lenD * 0.4, 3)], [0, 0.15, round(-lenD * 0.85, 3)]], [side_window('R')],
              collider={'center': [-0.05, 0, round(-lenD / 2, 3)], 'size': [0.1, hD, lenD]}),
    ]
    lampY = round(hood - 0.17, 3)
    tailY = round(body['bootHeight'] - 0.2, 3)
    lx = round(hw - 0.3, 3)
    for side, x in (('L', -lx), ('R', lx)):
        parts.append({'name': f'Headlight{side}', 'transform': {'position': [x, lampY, round(hl - 0.09, 3)]},
                      'components': [{'type': 'MeshFilter', 'mesh': f'meshes/cars/{name}Headlamp'},
                                     {'type': 'MeshRenderer', 'materials': ['materials/cars/Headlamp']}]})
    for side, x in (('L', -lx), ('R', lx)):
        parts.append({'name': f'TailLight{side}', 'transform': {'position': [x, tailY, round(-hl + 0.08, 3)], 'rotation': [0, 180, 0]},
                      'components': [{'type': 'MeshFilter', 'mesh': f'meshes/cars/{name}TailLamp'},
                                     {'type': 'MeshRenderer', 'materials': ['materials/cars/TailLamp']}]})
    anchor = '\n      ]\n    },\n    {\n      "name": "Wheels",'
    i = src.index(anchor)
    src = src[:i] + ',\n' + ',\n'.join(fmt(o, 8) for o in parts) + src[i:]
    json.loads(src)  # still valid
    open(path, 'w').write(src)

if __name__ == '__main__':
    for p in sys.argv[1:]:
        main(p)
